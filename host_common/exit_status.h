// The exit statuses of the hosts' programs beyond the run's own (0 after a key,
// 255 after the break key, as pc::RunResult gives it).
#pragma once

namespace host_common {

// The run could not be made or kept: no display or its loss, a file or the
// output that cannot be written.
inline constexpr int kFailureStatus = 1;
// A bad command line.
inline constexpr int kUsageStatus = 2;
// A run stopped by the time limit, as timeout(1) has it.
inline constexpr int kTimeLimitStatus = 124;

}  // namespace host_common
