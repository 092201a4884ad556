#include "linux_host/files/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/logo_tables/png_reader.h"

namespace {

using PngFileTest = test_support::TempFolderTest;

// An odd width and every palette entry different, so that swapped components,
// a lost row or a shifted palette show.
pc::IndexedImage SmallImage() {
  pc::IndexedImage image;
  image.width = 7;
  image.height = 3;
  for (int i = 0; i < image.width * image.height; ++i) {
    image.pixels.push_back(static_cast<std::uint8_t>(i * 37 + 5));
  }
  for (int i = 0; i < 256; ++i) {
    image.palette[i * 3] = static_cast<std::uint8_t>(i);
    image.palette[i * 3 + 1] = static_cast<std::uint8_t>(255 - i);
    image.palette[i * 3 + 2] = static_cast<std::uint8_t>(i * 7);
  }
  return image;
}

// The palette as the image holds it: red, green, blue per entry.
std::vector<std::uint8_t> PaletteBytes(const std::vector<Rgb8>& palette) {
  std::vector<std::uint8_t> bytes;
  for (const Rgb8& colour : palette) {
    bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
  }
  return bytes;
}

TEST_F(PngFileTest, WritesAnEightBitPaletteImageThatReadsBackTheSame) {
  const pc::IndexedImage image = SmallImage();
  const std::string path = (folder_ / "small.png").string();
  ASSERT_EQ(host::WritePngFile(path, image), std::nullopt);

  const PngReadResult read = ReadIndexedPng(path);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.picture.width, 7);
  EXPECT_EQ(read.picture.height, 3);
  EXPECT_EQ(read.picture.bit_depth, 8);
  EXPECT_EQ(read.picture.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(PaletteBytes(read.picture.palette),
            std::vector<std::uint8_t>(image.palette.begin(), image.palette.end()));
  EXPECT_EQ(read.picture.pixels, image.pixels);
}

TEST_F(PngFileTest, OverwritesAnEarlierFile) {
  const std::string path = (folder_ / "again.png").string();
  pc::IndexedImage image = SmallImage();
  ASSERT_EQ(host::WritePngFile(path, image), std::nullopt);
  image.pixels.assign(image.pixels.size(), 9);
  ASSERT_EQ(host::WritePngFile(path, image), std::nullopt);

  const PngReadResult read = ReadIndexedPng(path);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.picture.pixels, image.pixels);
}

TEST_F(PngFileTest, NamesThePathWhenTheFileCannotBeCreated) {
  const std::string path = (folder_ / "missing" / "x.png").string();
  const std::optional<std::string> error = host::WritePngFile(path, SmallImage());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "cannot create " + path + ": the folder \"" + (folder_ / "missing").string() +
                        "\" does not exist");
}

// A failed write reports the device's reason and leaves the name as it found it.
TEST_F(PngFileTest, AFailedWriteRemovesNothing) {
  const std::filesystem::path link = folder_ / "full.png";
  std::filesystem::create_symlink("/dev/full", link);
  const std::optional<std::string> error = host::WritePngFile(link.string(), SmallImage());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "cannot write " + link.string() + ": No space left on device");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace
