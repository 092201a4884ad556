#include "pc/host/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>

#include "tests/png_reader.h"

namespace {

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::path(::testing::TempDir()) /
                 ("png_file_test_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
};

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

TEST_F(PngFileTest, WritesAnEightBitPaletteImageThatReadsBackTheSame) {
  const pc::IndexedImage image = SmallImage();
  const std::string path = (directory_ / "small.png").string();
  ASSERT_EQ(pc::WritePngFile(path, image), std::nullopt);

  const std::optional<PngContents> contents = ReadPng(path);
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->width, 7);
  EXPECT_EQ(contents->height, 3);
  EXPECT_EQ(contents->bit_depth, 8);
  EXPECT_EQ(contents->color_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(contents->palette,
            std::vector<std::uint8_t>(image.palette.begin(), image.palette.end()));
  EXPECT_EQ(contents->pixels, image.pixels);
}

TEST_F(PngFileTest, OverwritesAnEarlierFile) {
  const std::string path = (directory_ / "again.png").string();
  pc::IndexedImage image = SmallImage();
  ASSERT_EQ(pc::WritePngFile(path, image), std::nullopt);
  image.pixels.assign(image.pixels.size(), 9);
  ASSERT_EQ(pc::WritePngFile(path, image), std::nullopt);

  const std::optional<PngContents> contents = ReadPng(path);
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->pixels, image.pixels);
}

TEST_F(PngFileTest, NamesThePathWhenTheFileCannotBeCreated) {
  const std::string path = (directory_ / "missing" / "x.png").string();
  const std::optional<std::string> error = pc::WritePngFile(path, SmallImage());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "cannot create " + path + ": No such file or directory");
}

}  // namespace
