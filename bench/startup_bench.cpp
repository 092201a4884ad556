// The whole program's cost, as a player meets it: the wall time and peak
// memory of `--version`, of a 30-second headless run, and of the same run
// recording an .mp4, each started as a process of its own. With a second
// program (an older build) the runs alternate between the two, so both see the
// same machine.
//
// Usage: startup_bench [--runs N] [PROGRAM [REFERENCE]]
// PROGRAM defaults to the build's own bin/intro.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Case {
  const char* name;
  std::vector<std::string> arguments;  // after the program's name; "OUT" is the scratch folder
};

struct Sample {
  double wall_ms = 0;
  long peak_kb = 0;
};

// Runs `program` with `arguments` (standard output and error to /dev/null):
// its wall time and peak resident memory, or nothing when it did not exit 0.
std::optional<Sample> RunOnce(const std::string& program, const std::vector<std::string>& arguments,
                              const std::filesystem::path& scratch) {
  std::vector<std::string> words{program};
  for (const std::string& argument : arguments) {
    words.push_back(argument == "OUT" ? (scratch / "run.mp4").string() : argument);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return std::nullopt;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Sample{std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Series {
  std::string program;
  std::vector<Sample> samples;
  bool failed = false;
};

void Report(const char* name, const Series& series) {
  if (series.failed) {
    std::printf("  %-12s %s: did not run to exit status 0\n", name, series.program.c_str());
    return;
  }
  std::vector<double> walls;
  std::vector<long> peaks;
  for (const Sample& sample : series.samples) {
    walls.push_back(sample.wall_ms);
    peaks.push_back(sample.peak_kb);
  }
  std::printf(
      "  %-12s wall median %7.1f ms (%.1f-%.1f), peak memory median %6.1f MB (%.1f-%.1f)  %s\n",
      name, Median(walls), *std::min_element(walls.begin(), walls.end()),
      *std::max_element(walls.begin(), walls.end()), Median(peaks) / 1024.0,
      *std::min_element(peaks.begin(), peaks.end()) / 1024.0,
      *std::max_element(peaks.begin(), peaks.end()) / 1024.0, series.program.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      programs.push_back(argument);
    }
  }
  if (programs.empty()) programs.push_back(INTRO_PROGRAM);
  if (programs.size() > 2) {
    std::fprintf(stderr, "usage: startup_bench [--runs N] [PROGRAM [REFERENCE]]\n");
    return 2;
  }

  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("intro_startup_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  const Case cases[] = {
      {"--version", {"--version"}},
      {"headless 30s", {"--headless", "--key", "30s:space"}},
      {"  --record mp4", {"--headless", "--key", "30s:space", "--record", "OUT"}},
  };
  for (const Case& c : cases) {
    std::printf("%s (%d runs each)\n", c.name, runs);
    std::vector<Series> series;
    for (const std::string& program : programs) series.push_back(Series{program, {}, false});
    for (int run = 0; run < runs; ++run) {
      for (Series& s : series) {
        if (s.failed) continue;
        const std::optional<Sample> sample = RunOnce(s.program, c.arguments, scratch);
        if (sample) {
          s.samples.push_back(*sample);
        } else {
          s.failed = true;
        }
      }
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
      Report(i == 0 ? "program" : "reference", series[i]);
    }
  }
  std::filesystem::remove_all(scratch);
  return 0;
}
