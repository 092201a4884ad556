/*
 * Checks the PNG encoder by round trip: generated pictures are encoded, written to a temporary
 * file, read back by a separate libpng reader and compared pixel by pixel and colour by colour.
 * One encoder is kept for a whole sequence, so anything it carries from one picture to the next is
 * put to the test. A second test compares the bytes of a used encoder with those of a fresh one.
 */
#include "linux_host/files/frame_png_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tools/logo_tables/png_reader.h"

namespace {

// The same size and seed give the same picture on every platform, because the standard fixes the
// output of mt19937.
pc::IndexedImage NoiseImage(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  pc::IndexedImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  // Noise uses only indices 0 to 6, so values such as 200 written later are sure to be a change.
  for (std::uint8_t& pixel : image.pixels) pixel = static_cast<std::uint8_t>(random() % 7);
  for (std::uint8_t& component : image.palette) component = static_cast<std::uint8_t>(random());
  return image;
}

// Copies the pieces into one buffer of its own, so the result doesn't depend on the memory the
// spans point to.
std::vector<std::uint8_t> Joined(const std::vector<std::span<const std::uint8_t>>& pieces) {
  std::vector<std::uint8_t> bytes;
  for (const auto piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

// Writes the encoder's bytes and reads them back with libpng.
IndexedPicture Decode(const std::vector<std::span<const std::uint8_t>>& pieces,
                      const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
  {
    // The inner block closes the stream before the file is read; otherwise its last bytes could
    // still be in the buffer.
    const std::vector<std::uint8_t> png = Joined(pieces);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  const PngReadResult read = ReadIndexedPng(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(read.error, "") << name;
  return read.picture;
}

// The sizes are checked fatally before anything is indexed by them. A fatal check leaves only this
// helper, so the caller goes on to its next picture.
void ExpectSamePixels(const IndexedPicture& decoded, const pc::IndexedImage& image, int step) {
  ASSERT_EQ(decoded.width, image.width) << step;
  ASSERT_EQ(decoded.height, image.height) << step;
  EXPECT_EQ(decoded.colour_type, 3) << step;
  EXPECT_EQ(decoded.pixels, image.pixels) << step;
  ASSERT_EQ(decoded.palette.size(), 256u) << step;
  // The image keeps its palette flat, three bytes to a colour: colour 2 is at 6, 7 and 8.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(decoded.palette[i].red, image.palette[i * 3]) << step << " colour " << i;
    EXPECT_EQ(decoded.palette[i].green, image.palette[i * 3 + 1]) << step << " colour " << i;
    EXPECT_EQ(decoded.palette[i].blue, image.palette[i * 3 + 2]) << step << " colour " << i;
  }
}

// A run of pictures as --frames sees them: unchanged, one band changed, the
// palette alone changed, a change of size and back, and a height that leaves a
// short last group. Every file decodes to exactly its picture.
TEST(FramePngEncoderTest, EveryPictureOfASequenceDecodesToItsPixels) {
  std::vector<pc::IndexedImage> sequence;
  sequence.push_back(NoiseImage(320, 200, 1));
  sequence.push_back(sequence.back());
  pc::IndexedImage band = sequence.back();
  // Changes row 170 alone. The cast wraps at 256, so x = 300 stores 44.
  for (int x = 0; x < 320; ++x) band.pixels[170 * 320 + x] = static_cast<std::uint8_t>(x);
  sequence.push_back(band);
  pc::IndexedImage recoloured = band;
  // Byte 5 is the blue of colour 1. No pixel changes, so an encoder that looked only at pixels
  // would keep the old palette.
  recoloured.palette[5] ^= 0xFF;
  sequence.push_back(recoloured);
  pc::IndexedImage first_and_last_rows = recoloured;
  first_and_last_rows.pixels.front() = 200;
  first_and_last_rows.pixels.back() = 201;
  sequence.push_back(first_and_last_rows);
  sequence.push_back(NoiseImage(640, 400, 2));
  sequence.push_back(NoiseImage(320, 200, 3));
  sequence.push_back(NoiseImage(17, 13, 4));
  sequence.push_back(NoiseImage(17, 13, 5));

  host::FramePngEncoder encoder;
  for (std::size_t step = 0; step < sequence.size(); ++step) {
    // Each result is decoded before the next call to Encode, and the step in the name keeps the
    // files apart.
    const IndexedPicture decoded =
        Decode(encoder.Encode(sequence[step]), "frame_png_encoder_" + std::to_string(step));
    ExpectSamePixels(decoded, sequence[step], static_cast<int>(step));
  }
}

// The bytes of a picture depend on that picture alone, not on those before it.
TEST(FramePngEncoderTest, APictureEncodesTheSameAfterAnyPredecessor) {
  const pc::IndexedImage picture = NoiseImage(320, 200, 7);
  host::FramePngEncoder fresh;
  const std::vector<std::uint8_t> expected = Joined(fresh.Encode(picture));

  host::FramePngEncoder reused;
  // The results are dropped on purpose. These calls only leave the encoder with another picture of
  // the same size and then one of a different size behind it.
  reused.Encode(NoiseImage(320, 200, 8));
  reused.Encode(NoiseImage(640, 400, 9));
  EXPECT_EQ(Joined(reused.Encode(picture)), expected);
}

}  // namespace
