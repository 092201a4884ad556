// A machine's trace, kept in memory, and its lines parsed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct TraceLine {
  std::uint64_t microseconds = 0;
  std::string event;  // the event and its arguments: "out 3c8 ff", "retrace 45"
  friend bool operator==(const TraceLine&, const TraceLine&) = default;
};

// "640000 wait 10", as in the trace.
void PrintTo(const TraceLine& line, std::ostream* out);
std::ostream& operator<<(std::ostream& out, const TraceLine& line);

// Lines of `<microseconds> <event>`, as the machine writes them.
std::vector<TraceLine> ParseTrace(std::string_view text);

// The four port writes in the trace that set DAC colour `index`: "out 3c8 05",
// "out 3c9 3f", ...
std::array<std::string, 4> DacColourEvents(int index, int red, int green, int blue);

// A stream for Machine::SetTrace whose text stays in memory.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::FILE* file() const { return file_; }
  // What has been written so far.
  std::string Text() const;
  std::vector<TraceLine> Lines() const { return ParseTrace(Text()); }

 private:
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_ = nullptr;
};

}  // namespace test_support
