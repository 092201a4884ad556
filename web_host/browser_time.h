// The page's real time for the paced clock: the browser's performance.now(), and
// a sleep that yields to the browser (Asyncify), so that its events and drawing
// go on meanwhile. The page runs on one thread, so nothing wakes a sleep early: a
// key comes in when the wait it arrived in ends.
#pragma once

#include <cstdint>

#include "pc/paced_clock.h"

namespace web {

class BrowserTime final : public pc::RealTime {
 public:
  std::uint64_t NowNs() override;
  bool SleepUntil(std::uint64_t deadline_ns) override;
  void Wake() override {}
};

}  // namespace web
