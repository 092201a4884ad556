// A machine's trace, kept in memory, and its lines parsed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct TraceLine {
  std::uint64_t microseconds = 0;
  std::string event;  // the event and its arguments: "out 3c8 ff", "retrace 45"
};

// Lines of `<microseconds> <event>`, as the machine writes them.
std::vector<TraceLine> ParseTrace(std::string_view text);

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
