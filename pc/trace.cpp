/*
 * Writes each trace line in three steps, so a caller's format needs neither the time nor a
 * newline.
 */
#include "pc/trace.h"

#include <cstdarg>

namespace pc {

void TraceLine(std::FILE* trace, Dots now, const char* format, ...) {
  std::fprintf(trace, "%llu ", static_cast<unsigned long long>(DotsToMicroseconds(now)));
  va_list args;
  va_start(args, format);
  std::vfprintf(trace, format, args);
  va_end(args);
  std::fputc('\n', trace);
}

}  // namespace pc
