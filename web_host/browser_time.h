// The web page's clock: virtual time paced against the browser's own clock. A
// wait yields to the browser until performance.now() reaches the instant asked
// for, and then time stands exactly at that instant, so the lateness of one wait
// (a timer fires a little late) never adds to the next.
#pragma once

#include "pc/clock.h"
#include "pc/dot_clock.h"

namespace web {

class PacedClock final : public pc::Clock {
 public:
  // Time 0 is now.
  PacedClock();

  pc::Dots Now() override { return now_; }
  void WaitUntil(pc::Dots time) override;

 private:
  double origin_ms_;  // performance.now() at time 0, moved on after a stall
  pc::Dots now_ = 0;
};

}  // namespace web
