#include "pc/real_clock.h"

#include <algorithm>

#include "pc/retrace.h"

namespace pc {

TimeScale HostRefreshTimeScale(std::uint64_t vsync_interval_ns) {
  return TimeScale{kDotsPerFrame, vsync_interval_ns};
}

// Both conversions split off whole periods first, so that the products stay far
// from overflow for runs of many hours.
Dots DotsAfter(std::uint64_t elapsed_ns, TimeScale scale) {
  const std::uint64_t periods = elapsed_ns / scale.nanoseconds;
  const std::uint64_t rest = elapsed_ns % scale.nanoseconds;
  return periods * scale.dots + rest * scale.dots / scale.nanoseconds;
}

std::uint64_t NanosecondsUntil(Dots dots, TimeScale scale) {
  const std::uint64_t periods = dots / scale.dots;
  const std::uint64_t rest = dots % scale.dots;
  return periods * scale.nanoseconds + (rest * scale.nanoseconds + scale.dots - 1) / scale.dots;
}

RealClock::RealClock(TimeScale scale, Steady::time_point origin) : scale_(scale), origin_(origin) {}

Dots RealClock::Now() {
  const Dots lead = lead_.load(std::memory_order_relaxed);
  const auto now = Steady::now();
  if (now <= origin_) return lead;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - origin_);
  return std::max(lead, DotsAfter(static_cast<std::uint64_t>(elapsed.count()), scale_));
}

RealClock::Steady::time_point RealClock::TimeOf(Dots time) const {
  return origin_ + std::chrono::nanoseconds(NanosecondsUntil(time, scale_));
}

void RealClock::WaitUntil(Dots time) {
  const auto deadline = TimeOf(time);
  std::unique_lock lock(mutex_);
  wake_.wait_until(lock, deadline, [this] { return interrupted_; });
  interrupted_ = false;
}

void RealClock::PassTo(Dots time) {
  if (TimeOf(time) > Steady::now() + kMostLead) {
    WaitUntil(time);
    return;
  }
  if (time > lead_.load(std::memory_order_relaxed)) lead_.store(time, std::memory_order_relaxed);
}

void RealClock::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

RealClock::Steady::time_point RetraceAlignedOrigin(RealClock::Steady::time_point vsync,
                                                   TimeScale scale) {
  const std::uint64_t frame = NanosecondsUntil(kDotsPerFrame, scale);
  const std::uint64_t first_retrace = NanosecondsUntil(RetraceStartTime(1), scale);
  return vsync + std::chrono::nanoseconds(frame - first_retrace % frame);
}

}  // namespace pc
