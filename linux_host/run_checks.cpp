#include "linux_host/run_checks.h"

#include <algorithm>
#include <vector>

#include "host_common/time_text.h"
#include "linux_host/files/output_paths.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/messages/quoted.h"
#include "linux_host/recording/recording_format.h"
#include "pc/retrace.h"

namespace host {
namespace {

// Without --time-limit, a key beyond the default limit gets this much more
// virtual time after it, for the closing fade.
constexpr pc::Dots kTimeAfterTheLastKey = 60 * pc::kDotsPerSecond;

using Check = std::optional<std::string> (*)(const GivenOptions& given, HostOptions& options);

std::string Line(const std::string& text) {
  return std::string(ProgramName()) + ": " + text;
}

// "2h", "f120": a time the user gave, as messages name it.
std::string WhenText(const pc::When& when) {
  return when.kind == pc::When::Kind::kFrame ? "f" + std::to_string(when.frame)
                                             : host_common::FormatDuration(when.time);
}

// "--key at 2h".
std::string KeyText(const ScheduledInput& key) {
  return "--key at " + WhenText(key.when);
}

std::string LimitText(const HostOptions& options) {
  return "--time-limit " + host_common::FormatDuration(options.time_limit);
}

// A time that never comes, and without --time-limit the limit raised to cover
// --until and the keys; with it, a key or --until beyond it refused.
std::optional<std::string> FitTheTimeLimit(const GivenOptions& given, HostOptions& options) {
  if (!options.headless) return std::nullopt;
  if (options.until) {
    const std::optional<pc::Dots> until = ArrivalTime(*options.until);
    if (!until) return Line("--until " + WhenText(*options.until) + " never comes on the clock");
    if (!given.time_limit) {
      options.time_limit = std::max(options.time_limit, *until);
    } else if (*until > options.time_limit) {
      return Line("--until " + WhenText(*options.until) + " comes after " + LimitText(options) +
                  "; give a longer --time-limit, or none");
    }
  }
  for (const ScheduledInput& key : options.keys) {
    const std::optional<pc::Dots> arrival = ArrivalTime(key.when);
    if (!arrival) return Line(KeyText(key) + " never comes on the clock");
    if (*arrival < options.time_limit) continue;
    if (given.time_limit) {
      return Line(KeyText(key) + " comes at or after " + LimitText(options) +
                  ", so it is never pressed; give a longer --time-limit, or none");
    }
    if (__builtin_add_overflow(*arrival, kTimeAfterTheLastKey, &options.time_limit)) {
      options.time_limit = ~pc::Dots{0};
    }
  }
  return std::nullopt;
}

// A key at or after --until, which ends the run first.
std::optional<std::string> KeysBeforeUntil(const GivenOptions& /*given*/, HostOptions& options) {
  if (!options.until) return std::nullopt;
  const pc::Dots until = ArrivalTime(*options.until).value_or(~pc::Dots{0});
  for (const ScheduledInput& key : options.keys) {
    if (ArrivalTime(key.when).value_or(~pc::Dots{0}) >= until) {
      return Line(KeyText(key) + " comes at or after --until " + WhenText(*options.until) +
                  ", which ends the run first, so it is never pressed");
    }
  }
  return std::nullopt;
}

// The time of the first retrace start at or after `when`: that of the --shot
// still, and of the recordings' first picture with --record-from.
std::optional<pc::Dots> RetraceTimeAtOrAfter(const pc::When& when) {
  const std::uint64_t retrace = pc::RetraceAtOrAfter(when);
  if (retrace > pc::kLastCountableFrame) return std::nullopt;
  return pc::RetraceStartTime(retrace);
}

// A --shot after the last picture of a headless run: after --until, or after
// the user's own time limit.
std::optional<std::string> ShotBeforeTheEnd(const GivenOptions& given, HostOptions& options) {
  if (!options.shot || !options.headless) return std::nullopt;
  const std::optional<pc::Dots> shot = RetraceTimeAtOrAfter(*options.shot);
  std::optional<pc::Dots> end;
  std::string end_text;
  if (options.until) {
    end = ArrivalTime(*options.until);
    end_text = "--until " + WhenText(*options.until);
  } else if (given.time_limit) {
    end = options.time_limit;
    end_text = LimitText(options);
  }
  if (!end || (shot && *shot <= *end)) return std::nullopt;
  return Line("--shot " + WhenText(*options.shot) + " comes after the run's end at " + end_text +
              ", so the still would never be taken");
}

// --record-from after the run's planned end: after --until, or headless after
// the time limit.
std::optional<std::string> RecordingsStartInTheRun(const GivenOptions& given,
                                                   HostOptions& options) {
  if (!options.record_from) return std::nullopt;
  const std::optional<pc::Dots> start = RetraceTimeAtOrAfter(*options.record_from);
  const std::string from = "--record-from " + Quoted(given.record_from) + ": ";
  if (options.until) {
    const std::optional<pc::Dots> until = ArrivalTime(*options.until);
    if (!start || (until && *start > *until)) {
      return Line(from + "the recordings would start after the run's end at --until " +
                  WhenText(*options.until));
    }
  }
  if (options.headless && (!start || *start > options.time_limit)) {
    return Line(from + "the recordings would start after the time limit of " +
                host_common::FormatDuration(options.time_limit));
  }
  return std::nullopt;
}

// Recordings from the first retrace start, with --until before it: the run
// would end before their first picture.
std::optional<std::string> UntilAfterAPicture(const GivenOptions& given, HostOptions& options) {
  if (options.records.empty() || options.record_from || !options.until) return std::nullopt;
  const std::optional<pc::Dots> until = ArrivalTime(*options.until);
  const pc::Dots first = pc::RetraceStartTime(1);
  if (!until || *until >= first) return std::nullopt;
  return Line("--until " + Quoted(given.until) +
              " ends the run before the first retrace start at " +
              host_common::FormatDuration(first) +
              ", where the recordings start, so they would have no picture");
}

// A --shot before --record-from: the still is taken among the recordings'
// pictures, so it would be the first of them instead.
std::optional<std::string> ShotInTheRecording(const GivenOptions& given, HostOptions& options) {
  if (!options.shot || !options.record_from) return std::nullopt;
  if (pc::RetraceAtOrAfter(*options.shot) >= pc::RetraceAtOrAfter(*options.record_from)) {
    return std::nullopt;
  }
  return Line("--shot " + Quoted(given.shot) + " comes before --record-from " +
              Quoted(given.record_from) + ", where the recordings start; give a later --shot");
}

// An output named by an empty word: no file has that name.
std::optional<std::string> OutputsNamed(const GivenOptions& /*given*/, HostOptions& options) {
  std::vector<std::string> empty;
  if (options.trace_file && options.trace_file->empty()) empty.emplace_back("--trace");
  if (options.frames_dir && options.frames_dir->empty()) empty.emplace_back("--frames");
  for (const RecordingTarget& target : options.records) {
    if (target.path.empty()) empty.emplace_back("--record");
  }
  if (empty.empty()) return std::nullopt;
  return Line(empty.front() + " \"\": an empty name names no file; give one");
}

// --record-size with no recording it sizes.
std::optional<std::string> RecordSizeHasAVideo(const GivenOptions& given, HostOptions& options) {
  if (!given.record_size) return std::nullopt;
  const bool sized =
      std::any_of(options.records.begin(), options.records.end(),
                  [](const RecordingTarget& target) { return target.format->sized; });
  if (sized) return std::nullopt;
  return Line("--record-size sizes " + SizedRecordingExtensions() +
              " recordings, and none is made; record one, or leave --record-size out");
}

// The files the run writes, as the user named them.
std::vector<NamedOutput> OutputsOf(const HostOptions& options) {
  std::vector<NamedOutput> outputs;
  if (options.trace_file) outputs.push_back({"--trace", *options.trace_file});
  if (options.frames_dir) outputs.push_back({"--frames", *options.frames_dir, true});
  for (const RecordingTarget& target : options.records)
    outputs.push_back({"--record", target.path});
  return outputs;
}

// Two outputs that would write one file, the frames folder's frames included.
std::optional<std::string> OutputsApart(const GivenOptions& /*given*/, HostOptions& options) {
  return FindClash(OutputsOf(options));
}

// A format that goes back in its file, given a pipe or a terminal.
std::optional<std::string> SeekingFormatsInFiles(const GivenOptions& /*given*/,
                                                 HostOptions& options) {
  for (const RecordingTarget& target : options.records) {
    if (target.format->seeks && CannotSeek(target.path)) {
      return Line("--record " + Quoted(target.path) + ": " + std::string(target.format->extension) +
                  " goes back in its file at the end, so it cannot go into a pipe or a "
                  "terminal; record it into a file");
    }
  }
  return std::nullopt;
}

// "-", which many programs read as the standard output, and a file of that
// name that nobody meant.
std::optional<std::string> NoDashForAFile(const GivenOptions& /*given*/, HostOptions& options) {
  for (const NamedOutput& output : OutputsOf(options)) {
    if (output.path != "-") continue;
    return Line(output.option +
                " \"-\": \"-\" names no standard output here; give /dev/stdout "
                "for that, or ./- for a file named \"-\"");
  }
  return std::nullopt;
}

constexpr Check kChecks[] = {
    FitTheTimeLimit,          // first, as the checks after it read the limit
    KeysBeforeUntil,          //
    ShotBeforeTheEnd,         //
    RecordingsStartInTheRun,  //
    RecordSizeHasAVideo,      //
    UntilAfterAPicture,       //
    ShotInTheRecording,       //
    OutputsNamed,             //
    OutputsApart,             // the files from here on
    SeekingFormatsInFiles,    //
    NoDashForAFile,           //
};

}  // namespace

std::optional<pc::Dots> ArrivalTime(const pc::When& when) {
  if (when.kind == pc::When::Kind::kTime) return when.time;
  if (when.frame > pc::kLastCountableFrame) return std::nullopt;
  return pc::RetraceStartTime(when.frame);
}

std::optional<std::string> CheckBeforeTheRun(const GivenOptions& given, HostOptions& options) {
  for (const Check check : kChecks) {
    if (std::optional<std::string> error = check(given, options)) return error;
  }
  return std::nullopt;
}

}  // namespace host
