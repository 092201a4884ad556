/*
 * Captures a trace in a memory stream and splits it into timed events that tests can compare.
 */
#include "tests/support/trace_capture.h"

#include <cstdio>
#include <cstdlib>

namespace test_support {

std::vector<TraceLine> ParseTrace(std::string_view text) {
  std::vector<TraceLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Only the first space splits the line, so the event keeps its arguments.
    const std::size_t space = line.find(' ');
    lines.push_back(
        {std::stoull(std::string(line.substr(0, space))), std::string(line.substr(space + 1))});
    // The last line may lack its newline.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

void PrintTo(const TraceLine& line, std::ostream* out) {
  *out << line;
}

std::ostream& operator<<(std::ostream& out, const TraceLine& line) {
  return out << line.microseconds << " " << line.event;
}

namespace {

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", value);
  return text;
}

}  // namespace

std::array<std::string, 4> DacColourEvents(int index, int red, int green, int blue) {
  return {"out 3c8 " + Hex(index), "out 3c9 " + Hex(red), "out 3c9 " + Hex(green),
          "out 3c9 " + Hex(blue)};
}

// The members' order matters: text_ and size_ get their initial values before the stream takes
// their addresses.
TraceCapture::TraceCapture() : file_(open_memstream(&text_, &size_)) {}

TraceCapture::~TraceCapture() {
  // Closing comes first, as the stream still uses the buffer; freeing it is the caller's job.
  std::fclose(file_);
  std::free(text_);
}

std::string TraceCapture::Text() const {
  // The stream brings text_ and size_ up to date on a flush.
  std::fflush(file_);
  return std::string(text_, size_);
}

}  // namespace test_support
