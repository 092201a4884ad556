// The stand-in PC's clock: virtual (jumps, for headless runs) or real (sleeps).
#pragma once

#include "pc/dot_clock.h"

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current time since power-on.
  virtual Dots Now() = 0;
  // Returns once Now() >= `time`, or early after Interrupt().
  virtual void WaitUntil(Dots time) = 0;
  // Returns once Now() >= `time`, as WaitUntil, for a time that nothing outside
  // the machine needs to see pass on time: a real clock may run its time ahead to
  // a near `time` instead of sleeping, and catch up at the next wait.
  virtual void PassTo(Dots time) { WaitUntil(time); }
  // Wakes a WaitUntil on another thread; safe from any thread.
  virtual void Interrupt() {}
};

// Headless: time moves only when the machine waits, by exactly the time waited.
class VirtualClock final : public Clock {
 public:
  Dots Now() override { return now_; }
  void WaitUntil(Dots time) override {
    if (time > now_) now_ = time;
  }

 private:
  Dots now_ = 0;
};

}  // namespace pc
