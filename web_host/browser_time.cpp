#include "web_host/browser_time.h"

#include <emscripten.h>

#include <cmath>

namespace web {
namespace {

// Waits shorter than this do not yield: the paced clock's next longer wait takes
// up the difference.
constexpr double kShortestYieldMs = 1.0;

}  // namespace

std::uint64_t BrowserTime::NowNs() {
  return static_cast<std::uint64_t>(emscripten_get_now() * 1e6);
}

bool BrowserTime::SleepUntil(std::uint64_t deadline_ns) {
  const double due_ms = static_cast<double>(deadline_ns) / 1e6;
  double ahead_ms = due_ms - emscripten_get_now();
  while (ahead_ms >= kShortestYieldMs) {
    emscripten_sleep(static_cast<unsigned>(std::ceil(ahead_ms)));
    ahead_ms = due_ms - emscripten_get_now();
  }
  return false;
}

}  // namespace web
