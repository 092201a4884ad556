#include "web_host/paced_clock.h"

#include <emscripten.h>

#include <cmath>

namespace web {
namespace {

// Waits shorter than this do not yield: the next longer wait takes up the
// difference, as real time is measured from the origin.
constexpr double kShortestYieldMs = 1.0;
// Further behind than this (a hidden tab, a debugger), the page does not rush
// to catch up: time goes on from where it is, as after a pause.
constexpr double kLongestCatchUpMs = 250.0;

double DotsToMilliseconds(pc::Dots dots) {
  return static_cast<double>(dots) / static_cast<double>(pc::kDotsPerMillisecond);
}

}  // namespace

PacedClock::PacedClock() : origin_ms_(emscripten_get_now()) {}

void PacedClock::WaitUntil(pc::Dots time) {
  if (time <= now_) return;
  const double due_ms = origin_ms_ + DotsToMilliseconds(time);
  double ahead_ms = due_ms - emscripten_get_now();
  if (ahead_ms < -kLongestCatchUpMs) origin_ms_ -= ahead_ms;
  while (ahead_ms >= kShortestYieldMs) {
    emscripten_sleep(static_cast<unsigned>(std::ceil(ahead_ms)));
    ahead_ms = due_ms - emscripten_get_now();
  }
  now_ = time;
}

}  // namespace web
