/*
 * Decodes a PNG row by row through libpng into plain vectors, without asking for any conversion.
 * ReadPng owns the file and the result, while Decode owns only the libpng structs, so an error
 * jump still ends with both released. A failed decode discards whatever had been filled in by
 * then.
 */
#include "tests/png_reader.h"

#include <png.h>

#include <cstdio>

namespace {

// libpng reports errors by longjmp, so nothing here may need a destructor.
bool Decode(std::FILE* file, PngContents& contents) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // A failed first allocation leaves info null as well, so the one check below covers both.
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // The first pass returns 0. An error in a later libpng call comes back here with another value,
  // so this must stand before them.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  contents.width = static_cast<int>(png_get_image_width(png, info));
  contents.height = static_cast<int>(png_get_image_height(png, info));
  contents.bit_depth = png_get_bit_depth(png, info);
  contents.color_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  // The entries belong to libpng and are copied before its structs are destroyed. An image without
  // a palette leaves the vector empty.
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    contents.palette.resize(static_cast<std::size_t>(entries) * 3);
    for (int i = 0; i < entries; ++i) {
      contents.palette[i * 3] = palette[i].red;
      contents.palette[i * 3 + 1] = palette[i].green;
      contents.palette[i * 3 + 2] = palette[i].blue;
    }
  }
  // Rows keep their packing: seven pixels of 4 bits take 4 bytes, not 7.
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  contents.pixels.resize(row_bytes * contents.height);
  for (int y = 0; y < contents.height; ++y) {
    png_read_row(png, contents.pixels.data() + row_bytes * y, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::optional<PngContents> ReadPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  PngContents contents;
  const bool decoded = Decode(file, contents);
  std::fclose(file);
  if (!decoded) return std::nullopt;
  return contents;
}
