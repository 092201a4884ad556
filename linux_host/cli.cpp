/*
 * Turns the program's arguments into a CommandLine: options to run with, a text to print, or one
 * error line. ParseCommandLine registers the options, checks the arguments' shapes, lets CLI11
 * fill a RawArguments with plain text, and then has the Check functions turn that text into
 * HostOptions. A check returns its error line, or nothing when all is well, and the first error
 * ends the work. The order matters: the mode check and the checks before the run read options that
 * the value checks have filled, and the recording checks need the list of recordings made first.
 */
#include "linux_host/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "host_common/key_names.h"
#include "host_common/scheduled_key.h"
#include "host_common/time_limit.h"
#include "host_common/time_text.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/messages/quoted.h"
#include "linux_host/recording/recording_format.h"
#include "linux_host/run_checks.h"

namespace host {
namespace {

// The help and the error text of --scale spell this limit out as 16, and its digit check takes two
// characters at most, so a new limit has to be carried there too.
constexpr int kMaxScale = 16;
constexpr int kMinRecordSide = 16;
// The largest video a recording's memory stays within 1 GB at.
constexpr int kMaxRecordSide = 2560;

// What the user typed, before it is checked.
struct RawArguments {
  bool headless = false;
  std::vector<std::string> keys;
  std::string time_limit;
  std::string frames_dir;
  std::string trace_file;
  std::vector<std::string> records;
  std::vector<std::string> record_formats;
  std::string record_size;
  std::string shot;
  std::string record_from;
  std::string until;
  bool quiet = false;
  std::string refresh;
  std::string aspect;
  std::string scale;
  bool fullscreen = false;
};

// "intro: --key "2s:hyper": unknown key "hyper"".
std::string BadValue(std::string_view option, std::string_view value, std::string_view problem) {
  return std::string(ProgramName()) + ": " + std::string(option) + " " + Quoted(value) + ": " +
         std::string(problem);
}

// Checks one --key WHEN:KEY; the error line, or nothing when it is good.
std::optional<std::string> CheckScheduledKey(const std::string& text, ScheduledInput& input) {
  using Problem = host_common::ParsedScheduledKey::Problem;
  // The parts in `parsed` are views into `text`, which the caller keeps alive while the messages
  // below quote them.
  const host_common::ParsedScheduledKey parsed = host_common::ParseScheduledKey(text);
  switch (parsed.problem) {
    case Problem::kNone:
      // `input` is written in this case alone; after an error it keeps what the caller put there.
      input = parsed.input;
      return std::nullopt;
    case Problem::kNoColon:
      return BadValue("--key", text, "expected WHEN:KEY, e.g. 2s:space, 250ms:enter or f120:esc");
    case Problem::kBadTime:
      return BadValue("--key", text,
                      "bad time " + Quoted(parsed.when_text) + " (use e.g. 1.5s, 250ms or f120)");
    case Problem::kNothingInBuffer:
      return BadValue(
          "--key", text,
          "the PC puts nothing into the keyboard buffer for " + Quoted(parsed.key_text));
    case Problem::kBreakWithoutCtrl:
      return BadValue("--key", text, "the break key is ctrl+break");
    case Problem::kUnknownKey:
      return BadValue("--key", text, "unknown key " + Quoted(parsed.key_text));
  }
  // Each enumerator returns above. Without a default case the compiler can warn when a new Problem
  // is added and not handled here.
  return std::nullopt;
}

// Checks --record-size WxH: even sides, as 4:2:0 video needs.
std::optional<std::string> ParseRecordSize(const std::string& text, HostOptions& options) {
  const std::string problem = "expected an even width and height from " +
                              std::to_string(kMinRecordSide) + " to " +
                              std::to_string(kMaxRecordSide) + ", e.g. 1280x960";
  // The first x divides the text, so "1280x960x2" leaves "960x2" as the height, which fails the
  // digit test below.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return BadValue("--record-size", text, problem);
  int sides[2] = {0, 0};
  const std::string_view parts[2] = {std::string_view(text).substr(0, x),
                                     std::string_view(text).substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    // Digits alone rule out signs and spaces, and at most four of them keep std::stoi from
    // throwing on an empty or overflowing number.
    const bool digits =
        !parts[i].empty() && parts[i].size() <= 4 &&
        std::all_of(parts[i].begin(), parts[i].end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return BadValue("--record-size", text, problem);
    sides[i] = std::stoi(std::string(parts[i]));
    if (sides[i] < kMinRecordSide || sides[i] > kMaxRecordSide || sides[i] % 2 != 0) {
      return BadValue("--record-size", text, problem);
    }
  }
  // Stored only once both sides have passed, so a bad height leaves the width in `options`
  // untouched.
  options.record_width = sides[0];
  options.record_height = sides[1];
  return std::nullopt;
}

// Reads --record-from WHEN: a recording to start. Whether it starts before the
// run's end is checked with the other times, before the run.
std::optional<std::string> CheckRecordFrom(const RawArguments& raw, HostOptions& options) {
  options.record_from = host_common::ParseWhen(raw.record_from);
  if (!options.record_from) {
    return BadValue("--record-from", raw.record_from, "bad time (use e.g. 1.5s, 250ms or f120)");
  }
  // CheckRecordFormats fills options.records, so it has to run before this; CheckRecording keeps
  // that order.
  if (options.records.empty()) {
    return std::string(ProgramName()) + ": --record-from needs a --record FILE to start";
  }
  return std::nullopt;
}

// The format --record-format gives `path`: its own FORMAT:PATH, else none.
const RecordingFormat* NamedFormat(
    const std::vector<std::pair<std::string, const RecordingFormat*>>& named,
    const std::string& path) {
  // Paths are compared as typed text. The null at the end is no error: it tells the caller to go
  // on to the extension.
  for (const auto& [named_path, format] : named) {
    if (named_path == path) return format;
  }
  return nullptr;
}

// --record FILE, each in the format that --record-format FORMAT:FILE names, or
// its extension names, or --record-format FORMAT gives the rest.
std::optional<std::string> CheckRecordFormats(const RawArguments& raw, HostOptions& options) {
  // Two passes: the first reads each --record-format, as the one format for the rest or as a
  // format tied to a path; the second gives each --record its format. An option may therefore
  // stand before or after the recording it speaks of.
  const RecordingFormat* for_the_rest = nullptr;
  std::string for_the_rest_text;
  std::vector<std::pair<std::string, const RecordingFormat*>> named;
  for (const std::string& text : raw.record_formats) {
    const std::size_t colon = text.find(':');
    // Without a colon substr takes the whole text, so this one line reads the name from both
    // FORMAT and FORMAT:FILE.
    const std::string name = text.substr(0, colon);
    const RecordingFormat* format = RecordingFormatNamed(name);
    if (format == nullptr) {
      return BadValue("--record-format", text,
                      "unknown format " + Quoted(name) + "; name " + RecordingFormatNames() +
                          ", alone or as FORMAT:FILE");
    }
    if (colon == std::string::npos) {
      if (for_the_rest != nullptr) {
        return BadValue("--record-format", text,
                        "a second format for the same recordings; give FORMAT:FILE for each");
      }
      for_the_rest = format;
      for_the_rest_text = text;
      continue;
    }
    // Only the first colon divides, so the file's path may hold colons of its own.
    const std::string path = text.substr(colon + 1);
    // The path must match a --record letter for letter: "./a" does not name the recording "a".
    if (std::find(raw.records.begin(), raw.records.end(), path) == raw.records.end()) {
      return BadValue("--record-format", text, "there is no --record " + Quoted(path));
    }
    // A second entry for the path is refused even when it names the same format again.
    if (NamedFormat(named, path) != nullptr) {
      return BadValue("--record-format", text, "a second format for " + Quoted(path));
    }
    named.emplace_back(path, format);
  }
  bool rest_used = false;
  for (const std::string& path : raw.records) {
    // The order of the three sources is the rule: a format tied to this path beats the extension,
    // and the format for the rest comes last. A bare FORMAT therefore never overrides an extension
    // that is known.
    const RecordingFormat* format = NamedFormat(named, path);
    if (format == nullptr) format = RecordingFormatOf(path);
    if (format == nullptr && for_the_rest != nullptr) {
      format = for_the_rest;
      rest_used = true;
    }
    if (format == nullptr) {
      return BadValue("--record", path,
                      "unknown kind of file; name it " + RecordingExtensions() +
                          ", or give its format with --record-format");
    }
    options.records.push_back(RecordingTarget{.path = path, .format = format});
  }
  // A bare format that no file fell back on is an error rather than silently ignored, since the
  // user expected it to have an effect. The text was kept for this message.
  if (for_the_rest != nullptr && !rest_used) {
    return BadValue("--record-format", for_the_rest_text,
                    "no --record FILE is without a format of its own");
  }
  return std::nullopt;
}

// Checks the options about recording and the run's moments. The formats come first, because both
// the search for a still and --record-from read options.records, which that step fills.
std::optional<std::string> CheckRecording(const CLI::App& app, const RawArguments& raw,
                                          HostOptions& options) {
  if (auto error = CheckRecordFormats(raw, options)) return error;
  const bool still =
      std::any_of(options.records.begin(), options.records.end(),
                  [](const RecordingTarget& target) { return target.format->still; });
  // app.count tells whether an option was given; the text alone cannot, as a value may be empty.
  // An option left out keeps the default that HostOptions holds.
  if (app.count("--record-size") != 0) {
    if (auto error = ParseRecordSize(raw.record_size, options)) return error;
  }
  if (app.count("--shot") != 0) {
    options.shot = host_common::ParseWhen(raw.shot);
    if (!options.shot)
      return BadValue("--shot", raw.shot, "bad time (use e.g. 1.5s, 250ms or f120)");
    if (!still)
      return std::string(ProgramName()) + ": --shot needs a --record FILE.png to take the still";
  }
  // The moment is only parsed here; CheckMode later refuses --until without --headless.
  if (app.count("--until") != 0) {
    options.until = host_common::ParseWhen(raw.until);
    if (!options.until) {
      return BadValue("--until", raw.until, "bad time (use e.g. 8s, 250ms or f560)");
    }
  }
  if (app.count("--record-from") != 0) {
    if (auto error = CheckRecordFrom(raw, options)) return error;
  }
  options.quiet = raw.quiet;
  return std::nullopt;
}

// Turns the typed texts into options and stops at the first bad one. On an error `options` may be
// partly filled, which ParseCommandLine clears before it returns.
std::optional<std::string> CheckValues(const CLI::App& app, const RawArguments& raw,
                                       HostOptions& options) {
  options.headless = raw.headless;
  for (const std::string& text : raw.keys) {
    ScheduledInput input;
    if (auto error = CheckScheduledKey(text, input)) return error;
    // The presses stay in the order typed; nothing here sorts them by time.
    options.keys.push_back(input);
  }
  if (app.count("--time-limit") != 0) {
    const std::optional<pc::Dots> limit = host_common::ParseDuration(raw.time_limit);
    // "0s" is a duration that parses well, so zero needs its own test beside the failed parse.
    if (!limit || *limit == 0) {
      return BadValue("--time-limit", raw.time_limit,
                      "expected a virtual time above 0, e.g. 30s, 10m or 1h");
    }
    options.time_limit = *limit;
  }
  // Both paths are taken over as typed; nothing here looks at whether they can be written.
  if (app.count("--frames") != 0) options.frames_dir = raw.frames_dir;
  if (app.count("--trace") != 0) options.trace_file = raw.trace_file;
  if (auto error = CheckRecording(app, raw, options)) return error;
  if (app.count("--refresh") != 0) {
    if (raw.refresh != "vga" && raw.refresh != "host") {
      return BadValue("--refresh", raw.refresh, "expected vga or host");
    }
    options.refresh_host = raw.refresh == "host";
  }
  if (app.count("--aspect") != 0) {
    if (raw.aspect != "4:3" && raw.aspect != "1:1") {
      return BadValue("--aspect", raw.aspect, "expected 4:3 or 1:1");
    }
    options.square_pixels = raw.aspect == "1:1";
  }
  if (app.count("--scale") != 0) {
    // At most two digits keep std::stoi in range. Anything else becomes 0, which the range test
    // refuses, so "abc", "0" and "17" share one message; "016" is refused for its length.
    const bool digits = !raw.scale.empty() && raw.scale.size() <= 2 &&
                        std::all_of(raw.scale.begin(), raw.scale.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    const int scale = digits ? std::stoi(raw.scale) : 0;
    if (scale < 1 || scale > kMaxScale) {
      return BadValue("--scale", raw.scale, "expected a whole number from 1 to 16");
    }
    options.scale = scale;
  }
  options.fullscreen = raw.fullscreen;
  return std::nullopt;
}

// Options of one host given to the other.
std::optional<std::string> CheckMode(const CLI::App& app, const HostOptions& options) {
  // Counts what was typed instead of comparing values, so an option is refused in the wrong mode
  // even when it only repeats a default, as "--headless --refresh vga" does.
  if (options.headless) {
    for (const char* name : {"--refresh", "--aspect", "--scale", "--fullscreen"}) {
      if (app.count(name) != 0) {
        return std::string(ProgramName()) + ": " + std::string(name) +
               " is a window option and cannot go with --headless";
      }
    }
    // A time limit does not count as an end here: a headless run needs a key or --until, even when
    // --time-limit is given.
    if (options.keys.empty() && !options.until) {
      return std::string(ProgramName()) +
             ": --headless needs at least one --key WHEN:KEY, e.g. --key 2s:space "
             "(the intro ends only on a key), or --until WHEN";
    }
  } else {
    // --trace and the recording options are in neither list, as both modes take them. A new option
    // for one mode has to be added to the list of the other.
    for (const char* name : {"--key", "--time-limit", "--frames", "--until"}) {
      if (app.count(name) != 0)
        return std::string(ProgramName()) + ": " + std::string(name) + " needs --headless";
    }
  }
  return std::nullopt;
}

// The option that `argument` names, as "--name" or "--name=value", or "-h".
const CLI::Option* NamedOption(const CLI::App& app, std::string_view argument) {
  if (argument == "-h") return app.get_help_ptr();
  if (!argument.starts_with("--")) return nullptr;
  // Without an equals sign find gives npos and the whole argument is looked up. An unknown name
  // gives null rather than an exception, so callers can treat it as no option.
  return app.get_option_no_throw(std::string(argument.substr(0, argument.find('='))));
}

// "intro: TEXT (see intro --help)".
std::string SeeHelp(const std::string& text) {
  return std::string(ProgramName()) + ": " + text + " (see " + std::string(ProgramName()) +
         " --help)";
}

// The options that may be given more than once, each time with one value.
bool IsRepeatable(const CLI::Option& option) {
  const std::string name = option.get_name();
  // These are the options bound to vectors and registered with allow_extra_args(false). A new
  // repeatable option needs both of those and its name here, or its second use is refused as given
  // twice.
  return name == "--key" || name == "--record" || name == "--record-format";
}

// Each argument's shape, in our own words, before CLI11 sees them: a
// single-dash word (CLI11 reads "-headless" as -h and shows the help), an
// option name taken as the value of the option before it ("--trace --frames"
// would write a file named "--frames"), a value missing or given to a flag,
// and an option of one value given twice.
std::optional<std::string> CheckArgumentShapes(const CLI::App& app,
                                               const std::vector<std::string>& arguments) {
  // Holds the options themselves, not the names typed, so "-h" followed by "--help" counts as the
  // same option given twice.
  std::vector<const CLI::Option*> seen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const CLI::Option* option = NamedOption(app, argument);
    if (option != nullptr) {
      const std::size_t equals = argument.find('=');
      const std::string name = argument.substr(0, equals);
      // CLI11 expects at most 0 items for a flag, which holds for --help and --version too.
      const bool takes_value = option->get_items_expected_max() > 0;
      const std::string type = option->get_type_name();
      // The type name from the registration ends up in the message, its article chosen for how it
      // is read: "--scale needs an N", but "--trace needs a FILE".
      const std::string needs = name + " needs " + (type == "N" ? "an " : "a ") + type;
      if (!IsRepeatable(*option)) {
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
          return SeeHelp(name + " is given twice; give it once");
        }
        seen.push_back(option);
      }
      if (!takes_value) {
        if (equals != std::string::npos) return SeeHelp(name + " takes no value");
        continue;
      }
      if (equals != std::string::npos) {
        // "--trace=" has its equals sign as the last character, so the value is there but empty,
        // and it is reported as missing.
        if (equals + 1 == argument.size()) return SeeHelp(needs);
        continue;
      }
      if (i + 1 == arguments.size()) return SeeHelp(needs);
      const std::string& value = arguments[i + 1];
      // Only a name this program knows is refused as a value; other text that starts with a dash
      // passes here and is left to the later checks.
      if (NamedOption(app, value) != nullptr) {
        return SeeHelp(needs + ", not the option " + Quoted(value));
      }
      // Steps over the value, so that it is not judged as an argument itself: in "--trace -out"
      // the "-out" is no unknown option.
      ++i;
    } else if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-') {
      // One more dash may make a known name: "-headless" becomes "--headless", which is found and
      // offered as the hint.
      const std::string hint = NamedOption(app, "-" + argument) != nullptr
                                   ? "did you mean -" + argument + "? "
                                   : std::string();
      return std::string(ProgramName()) + ": unknown option " + Quoted(argument) + " (" + hint +
             "see " + std::string(ProgramName()) + " --help)";
    }
  }
  // Unknown names with two dashes and words without a dash get through to here; ParseCommandLine
  // reports them from app.remaining().
  return std::nullopt;
}

}  // namespace

// Runs the stages in order and returns at the first that settles the outcome. Help and version
// give kPrint with the text to show, an error gives kFail with its message, and otherwise the
// action stays as CommandLine sets it by default, with the checked options filled in.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CLI::App app{"A 1995-style DOS intro on a stand-in PC. Without --headless it runs in a window.",
               ProgramName()};
  app.set_version_flag("--version", INTRO_NAME " " INTRO_VERSION, "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  // Makes CLI11 collect unknown arguments instead of throwing, so that they can be named in our
  // own words after the parse.
  app.allow_extras();

  // The options below are bound to these fields by reference and CLI11 writes them during
  // app.parse, so `raw` has to live at least until then.
  RawArguments raw;
  app.add_flag("--headless", raw.headless,
               "No window: run on a virtual clock, as fast as possible (needs --key or --until)");
  // allow_extra_args(false) makes each --key take one value; a vector option would otherwise
  // swallow the words after it as more keys. option_text sets what the help shows, while type_name
  // is still what CheckArgumentShapes reads for its message.
  app.add_option("--key", raw.keys,
                 "Press KEY at WHEN, virtual time since power-on (1.5s, 250ms, 3123456us) or "
                 "the n-th retrace start (f120). KEY: " +
                     host_common::KeyNameList() +
                     ", with optional shift+, ctrl+, alt+; ctrl+break is the break key. "
                     "Repeatable")
      ->type_name("WHEN:KEY")
      ->option_text("WHEN:KEY")
      ->allow_extra_args(false);
  app.add_option("--time-limit", raw.time_limit,
                 "Stop after this much virtual time (e.g. 30s, 10m, 1h30m; default " +
                     host_common::FormatDuration(host_common::kDefaultTimeLimit) +
                     ", or longer to cover a later --until or --key)")
      ->type_name("TIME");
  app.add_option("--frames", raw.frames_dir,
                 "Write the picture at every retrace start, and the final one, as DIR/NNNNNN.png")
      ->type_name("DIR");
  app.add_option("--trace", raw.trace_file, "Write every port access and event to FILE")
      ->type_name("FILE");
  app.add_option("--record", raw.records,
                 "Record the run as FILE: " + RecordingKinds() + ". Repeatable")
      ->type_name("FILE")
      ->option_text("FILE")
      ->allow_extra_args(false);
  app.add_option("--record-format", raw.record_formats,
                 "The format of the --record FILE without an extension, such as /dev/stdout: " +
                     RecordingFormatNames() + "; FORMAT:FILE for one of several. Repeatable")
      ->type_name("FORMAT[:FILE]")
      ->option_text("FORMAT[:FILE]")
      ->allow_extra_args(false);
  app.add_option("--record-size", raw.record_size,
                 "The size of " + SizedRecordingExtensions() +
                     " recordings (default 1280x960), shown at 4:3")
      ->type_name("WxH");
  app.add_option("--shot", raw.shot,
                 "The moment of the .png still, as --key's WHEN (default: the scroller's last "
                 "frame)")
      ->type_name("WHEN");
  app.add_option("--record-from", raw.record_from,
                 "Start every recording at the first retrace start at or after WHEN (as "
                 "--key's; default: the first)")
      ->type_name("WHEN");
  app.add_option("--until", raw.until,
                 "Headless: end the run at WHEN (as --key's), e.g. to record the scroller "
                 "without a key; exit status 0")
      ->type_name("WHEN");
  app.add_flag("--quiet", raw.quiet, "No progress line on the terminal");
  app.add_option("--refresh", raw.refresh,
                 "Window: time the retrace by the VGA's 70 Hz (vga, default) or by the display's "
                 "own refresh (host)")
      ->type_name("vga|host");
  app.add_option("--aspect", raw.aspect,
                 "Window: show the 320 x 200 picture at 4:3 (default) or with square pixels (1:1)")
      ->type_name("4:3|1:1");
  // CheckArgumentShapes compares this type name with "N" to choose its article, so the two change
  // together.
  app.add_option("--scale", raw.scale,
                 "Window: start at N times 320 x 200 (1 to 16; default: the largest that fits)")
      ->type_name("N");
  app.add_flag("--fullscreen", raw.fullscreen, "Window: start full screen (Alt+Enter toggles)");
  app.footer(
      "In the window every key goes to the intro, but for these: Ctrl+Pause (the break\n"
      "key), Alt+Enter (full screen), Ctrl+F5 (a PNG screenshot) and Ctrl+F7 (start,\n"
      "and on the next press stop, a GIF recording). Both go into the current folder,\n"
      "or into the pictures folder when the current one is the home folder or cannot\n"
      "be written.\n"
      "In the terminal Ctrl+C is the break key, in the window and headless.");

  CommandLine result;
  // Has to come after the registrations above, as it looks each name up in `app`, and before the
  // parse, which would read some of these shapes differently.
  if (const std::optional<std::string> error = CheckArgumentShapes(app, arguments)) {
    result.action = CommandLine::Action::kFail;
    result.text = *error;
    return result;
  }
  // CLI11's vector overload takes the arguments last first, as it pops them off the back.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // CLI11 reports --help and --version by throwing. Both exceptions derive from CLI::ParseError,
  // so their handlers must stand before the general one, or asking for help would end as an error.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.action = CommandLine::Action::kPrint;
    result.text = app.help();
    return result;
  } catch (const CLI::CallForVersion& version) {
    result.action = CommandLine::Action::kPrint;
    result.text = std::string(version.what()) + "\n";
    return result;
  } catch (const CLI::ParseError&) {
    // The shapes above leave CLI11 nothing to refuse; should it still, the
    // user gets our words, not its.
    result.action = CommandLine::Action::kFail;
    result.text = SeeHelp("cannot read the command line");
    return result;
  }

  std::optional<std::string> error;
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    const std::string& extra = extras.front();
    // Only the first leftover is reported. Its dash decides the wording: "--foo" is an unknown
    // option, "foo" an argument that has no place here.
    error = extra.starts_with('-')
                ? std::string(ProgramName()) + ": unknown option " + Quoted(extra) + " (see " +
                      std::string(ProgramName()) + " --help)"
                : std::string(ProgramName()) + ": unexpected argument " + Quoted(extra) + " (" +
                      std::string(ProgramName()) + " takes only options; see " + ProgramName() +
                      " --help)";
  }
  // Each check runs only while there is no error, so the message is about the earliest problem and
  // later checks see options that passed the ones before.
  if (!error) error = CheckValues(app, raw, result.options);
  if (!error) error = CheckMode(app, result.options);
  if (!error) {
    // The options alone cannot show whether a value was typed or is the default, so that knowledge
    // goes along here, with the moments as the user wrote them.
    const GivenOptions given{.time_limit = app.count("--time-limit") != 0,
                             .record_size = app.count("--record-size") != 0,
                             .until = raw.until,
                             .shot = raw.shot,
                             .record_from = raw.record_from};
    error = CheckBeforeTheRun(given, result.options);
  }
  if (error) {
    result.action = CommandLine::Action::kFail;
    // Drops whatever the checks had already filled in, so a failed command line never hands out
    // half-checked options.
    result.options = HostOptions{};
    result.text = *error;
  }
  return result;
}

}  // namespace host
