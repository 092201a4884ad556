// Fuzz target: the logo checker's PNG reader, and the rules on what it reads.
// The input is the file's bytes, given to the reader through a file in memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/logo_tables/logo_rules.h"
#include "tools/logo_tables/png_reader.h"

namespace {

// One file in memory for the whole run, named through /proc.
int MemoryFile() {
  static const int descriptor = memfd_create("png_reader_fuzz", MFD_CLOEXEC);
  if (descriptor < 0) std::abort();
  return descriptor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int file = MemoryFile();
  if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  const PngReadResult read = ReadIndexedPng("/proc/self/fd/" + std::to_string(file));
  if (read.error.empty() && read.picture.colour_type == kPngIndexedColourType &&
      read.picture.bit_depth == 8) {
    const std::string broken_rule = CheckLogo(read.picture);
    if (broken_rule.empty()) LogoPaletteOf(read.picture);
  }
  return 0;
}
