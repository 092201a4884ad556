// logo_icon LOGO.png SIZE OUTPUT.png: draws the program's SIZE x SIZE icon
// from the logo picture.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/logo_icon/icon_picture.h"
#include "tools/logo_tables/png_reader.h"

// Exits with 2 for wrong arguments, 1 when the logo cannot be read or the icon cannot be written,
// and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: logo_icon LOGO.png SIZE OUTPUT.png\n");
    return 2;
  }
  const std::string input = argv[1];
  const int size = std::atoi(argv[2]);
  const std::string output = argv[3];
  // atoi gives 0 for text that does not begin with a number, so this check refuses that as well.
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "logo_icon: size %s is not from 1 to 1024\n", argv[2]);
    return 2;
  }
  const PngReadResult read = ReadIndexedPng(input);
  // A picture may come back empty without an error text; the message then supplies its own reason.
  if (!read.error.empty() || read.picture.pixels.empty()) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(),
                 read.error.empty() ? "is not an 8-bit indexed picture" : read.error.c_str());
    return 1;
  }
  const RgbPicture icon = DrawIcon(read.picture, size);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.width);
  image.height = static_cast<png_uint_32>(icon.height);
  image.format = PNG_FORMAT_RGB;
  // A stride of 0 tells libpng that the rows follow each other without padding. It returns 0 on
  // failure.
  if (png_image_write_to_file(&image, output.c_str(), 0, icon.pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", output.c_str(), image.message);
    // Leaves no partly written icon behind.
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
