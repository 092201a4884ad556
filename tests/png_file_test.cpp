#include "linux_host/files/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // 37 is odd, so the 21 values stay distinct even where they wrap at 256: pixel 7 gives 264,
    // stored as 8.
    image.pixels.push_back(static_cast<std::uint8_t>(i * 37 + 5));
  }
  for (int i = 0; i < 256; ++i) {
    image.palette[i * 3] = static_cast<std::uint8_t>(i);
    image.palette[i * 3 + 1] = static_cast<std::uint8_t>(255 - i);
    // This component wraps too: entry 100 becomes 100, 155, 188, as 700 is cut to eight bits.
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
  // Size and palette stay the same, so only the pixels can tell the second file from the first.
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
  EXPECT_EQ(*error, "cannot write \"" + path + "\": the folder \"" +
                        (folder_ / "missing").string() + "\" does not exist");
}

// A failed write reports the device's reason and leaves the name as it found it.
// The picture, held until it goes into the device, is held in the test's folder.
TEST_F(PngFileTest, AFailedWriteRemovesNothing) {
  const char* temporary_folder = std::getenv("TMPDIR");
  const std::string previous = temporary_folder != nullptr ? temporary_folder : "";
  setenv("TMPDIR", folder_.c_str(), 1);
  const std::filesystem::path link = folder_ / "full.png";
  std::filesystem::create_symlink("/dev/full", link);
  const std::optional<std::string> error = host::WritePngFile(link.string(), SmallImage());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "cannot write \"" + link.string() + "\": No space left on device");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
  if (temporary_folder != nullptr) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// A file that outgrows the file-size limit is never put in place, nor is
// what was there before it removed. The limit holds in a child process only.
TEST_F(PngFileTest, AFileOverTheSizeLimitIsNotPutInPlace) {
  const std::filesystem::path path = folder_ / "large.png";
  std::ofstream(path) << "before";
  pc::IndexedImage image = SmallImage();
  image.width = 320;
  image.height = 200;
  image.pixels.resize(320 * 200);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{.rlim_cur = 4096, .rlim_max = 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::optional<std::string> error = host::WritePngFile(path.string(), image);
    _exit(error == "cannot write \"" + path.string() + "\": File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not the file-size limit's error";
  std::ifstream file(path);
  std::string text;
  file >> text;
  EXPECT_EQ(text, "before");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

}  // namespace
