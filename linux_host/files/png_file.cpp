#include "linux_host/files/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "linux_host/files/atomic_file.h"
#include "linux_host/files/output_file.h"

namespace host {
namespace {

// Frames are written 70 per virtual second: light compression, no filtering.
constexpr int kCompressionLevel = 1;

struct PngErrorText {
  char text[256] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// libpng reports errors by longjmp, so nothing here may need a destructor.
bool EncodePng(std::FILE* file, const pc::IndexedImage& image, PngErrorText& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(error.text, sizeof error.text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(error.text, sizeof error.text, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] =
        png_color{image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2]};
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> WritePngFile(const std::string& path, const pc::IndexedImage& image) {
  // A failed write leaves nothing behind, and never removes what was there.
  AtomicFile target(path);
  if (const std::optional<std::string> reason = target.Create()) {
    return "cannot create " + path + ": " + *reason;
  }
  const std::unique_ptr<OutputFile> file = OutputFile::Create(target.write_path());
  if (!file) return "cannot create " + path + ": " + std::strerror(errno);
  PngErrorText error;
  const bool encoded = EncodePng(file->stream(), image, error);
  // For a failed write the file's own reason says more than libpng's "Write Error".
  const int write_error = file->Close();
  std::string problem;
  if (write_error != 0) {
    problem = std::strerror(write_error);
  } else if (!encoded) {
    problem = error.text;
  }
  if (problem.empty()) {
    if (const std::optional<std::string> reason = target.Commit())
      return "cannot write " + path + ": " + *reason;
    return std::nullopt;
  }
  return "cannot write " + path + ": " + problem;
}

}  // namespace host
