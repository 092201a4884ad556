#include "pc/time_scale.h"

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

std::uint64_t RetraceAlignedOrigin(std::uint64_t vsync_ns, TimeScale scale) {
  const std::uint64_t frame = NanosecondsUntil(kDotsPerFrame, scale);
  const std::uint64_t first_retrace = NanosecondsUntil(RetraceStartTime(1), scale);
  return vsync_ns + frame - first_retrace % frame;
}

}  // namespace pc
