#include "tools/logo_tables/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Far above the logo and the frames (640 x 400), far below what memory holds.
constexpr png_uint_32 kMaxSide = 4096;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

void RecordError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Everything that outlives a libpng error lives in the caller's frame, so
// that the longjmp out of libpng skips no destructor.
bool ReadPng(FILE* file, IndexedPicture& picture, std::vector<png_bytep>& rows,
             std::string& error) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, RecordError, IgnoreWarning);
  if (png == nullptr) {
    error = "libpng could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error.empty()) {
      error = "libpng could not start";
    }
    return false;
  }
  png_init_io(png, file);
  // A header may claim up to 2^31 pixels a side; the pixels are held in memory.
  png_set_user_limits(png, kMaxSide, kMaxSide);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A fuzzer seldom gets a chunk's checksum right: let it reach what follows.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
  png_read_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  picture.bit_depth = png_get_bit_depth(png, info);
  picture.colour_type = png_get_color_type(png, info);
  if (picture.bit_depth == 8 && picture.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    picture.palette.resize(count);
    for (int i = 0; i < count; ++i) {
      picture.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    rows.resize(picture.height);
    for (int y = 0; y < picture.height; ++y) {
      rows[y] = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngReadResult ReadIndexedPng(const std::string& path) {
  PngReadResult result;
  const std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    result.error = "cannot be opened";
    return result;
  }
  std::vector<png_bytep> rows;
  std::string error;
  if (!ReadPng(file.get(), result.picture, rows, error)) {
    result.error = "is not a readable PNG: " + error;
  }
  return result;
}
