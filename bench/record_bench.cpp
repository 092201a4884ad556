// Recording speed and size: a 30-second run of the intro ended by a key at 30 s,
// recorded in one format at a time; virtual seconds per real second and the
// file's size in bytes. And a GIF of a 10-hour run (the scroller all along),
// in a child process of its own so that its peak resident memory is its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "linux_host/recording/recorder.h"
#include "linux_host/recording/recording_format.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

constexpr pc::Dots kKeyTime = 30 * pc::kDotsPerSecond;

void Record(benchmark::State& state, const std::string& extension) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("intro_record_bench_" + std::to_string(getpid()) + extension);
  double virtual_seconds = 0;
  for (auto _ : state) {
    host::OpenedRecordings recordings =
        host::OpenRecordings({{path.string(), host::RecordingFormatOf(extension)}}, {});
    if (recordings.error) {
      state.SkipWithError(recordings.error->c_str());
      return;
    }
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kTime, .time = kKeyTime},
                          *host_common::ParseKeyName("space"));
    machine.AddObserver(recordings.recorder.get());
    const pc::RunResult result = machine.Run(RunIntro);
    if (result.end != pc::RunResult::End::kExited || !recordings.recorder->Errors().empty()) {
      state.SkipWithError("the recording failed");
      return;
    }
    virtual_seconds += static_cast<double>(clock.Now()) / pc::kDotsPerSecond;
  }
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

// The recording of `hours` of the scroller, in a child process: its peak
// resident memory in kB, or -1 when it failed.
long RecordLongGif(const std::filesystem::path& path, int hours) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    host::OpenedRecordings recordings =
        host::OpenRecordings({{path.string(), host::RecordingFormatOf(path.string())}}, {});
    if (recordings.error) _exit(1);
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.SetTimeLimit(static_cast<pc::Dots>(hours) * 3600 * pc::kDotsPerSecond);
    machine.AddObserver(recordings.recorder.get());
    const pc::RunResult result = machine.Run(RunIntro);
    _exit(result.end == pc::RunResult::End::kTimeLimit && recordings.recorder->Errors().empty()
              ? 0
              : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

void LongGif(benchmark::State& state) {
  const int hours = static_cast<int>(state.range(0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("intro_record_bench_long_" + std::to_string(getpid()) + ".gif");
  long peak_kb = 0;
  for (auto _ : state) {
    peak_kb = RecordLongGif(path, hours);
    if (peak_kb < 0) {
      state.SkipWithError("the recording failed");
      return;
    }
  }
  state.counters["virtual_s_per_s"] = benchmark::Counter(
      static_cast<double>(hours) * 3600 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

BENCHMARK(LongGif)->Arg(10)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Record, gif, std::string(".gif"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Record, png, std::string(".png"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Record, apng, std::string(".apng"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Record, mp4, std::string(".mp4"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Record, webm, std::string(".webm"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
