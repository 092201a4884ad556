/*
 * Holds host::ParseCommandLine to its answers for whole command lines. An argument list goes in
 * and a CommandLine comes out, whose action says whether to run, print or fail, with the options
 * for a run and the text for the other two. RunCases() builds the accepted command lines, each
 * with the HostOptions it must give, and the test below it runs them all. A second table pairs
 * refused command lines with their exact message, and the last two tests cover the version and the
 * help. The small helpers at the top only shorten the expected values.
 */
#include "linux_host/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_common/time_text.h"
#include "linux_host/recording/recording_format.h"

namespace {

using host::CommandLine;
using pc::kDotsPerMillisecond;
using pc::kDotsPerSecond;
using pc::KeyInput;
using pc::PcKey;
using pc::When;

// The keys that the accepted command lines expect, each as the pair a PC's BIOS reports: the ASCII
// character, then the scan code. The character is the lower-case one, so "a" is 0x61 and not 0x41.
constexpr KeyInput kSpace{.key = PcKey{0x20, 0x39}};
constexpr KeyInput kLetterA{.key = PcKey{0x61, 0x1E}};
constexpr KeyInput kEnter{.key = PcKey{0x0D, 0x1C}};
constexpr KeyInput kEsc{.key = PcKey{0x1B, 0x01}};
// A function key has no ASCII character, so the first byte is 0 and the scan code alone tells
// which key it is.
constexpr KeyInput kF1{.key = PcKey{0x00, 0x3B}};
// Break is told by its flag and keeps an empty PcKey. It is what "ctrl+break" must turn into;
// "break" alone and "shift+break" are refused further down.
constexpr KeyInput kBreak{.is_break = true, .key = PcKey{}};

// A When is either a time or a frame, as its kind says. The field that does not count stays at its
// default here, so an expected value is the same however it came about.
When At(pc::Dots time) {
  return When{.kind = When::Kind::kTime, .time = time};
}
// Frames are numbered from 1: "f1" is accepted below and "f0" is a bad time. Frame n stands for
// the n-th retrace start, the first of which comes at 0.013093s.
When Frame(std::uint64_t n) {
  return When{.kind = When::Kind::kFrame, .frame = n};
}

// One command line that must be accepted, with the complete options it must give. An option that a
// case does not mention is expected at its default, so a case also fails when an argument changes
// something it should leave alone.
struct RunCase {
  std::vector<std::string> arguments;
  host::HostOptions expected;
};

// The starting point of the headless cases: headless is on, the keys are in the order given, and
// the rest is at its default, the time limit included. A case then sets only the fields its own
// arguments change. An empty list is for runs that --until ends.
host::HostOptions Headless(std::vector<host::ScheduledInput> keys) {
  host::HostOptions options;
  options.headless = true;
  options.keys = std::move(keys);
  return options;
}

// The expected format comes from RecordingFormatOf() itself, so these cases hold the parser to
// that function's answer for each path. Cases where --record-format decides write out their
// targets instead. The order of the paths is kept.
std::vector<host::RecordingTarget> Records(const std::vector<std::string>& paths) {
  std::vector<host::RecordingTarget> targets;
  for (const std::string& path : paths) targets.push_back({path, host::RecordingFormatOf(path)});
  return targets;
}

// Names a case in a failure message. Each argument is followed by a blank, the last one too, which
// keeps it apart from the parser's text when that is printed right after it.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += argument + " ";
  return text;
}

// Builds the table at run time, because many expected values take several steps. Each block has
// its own options, so nothing carries over from one case to the next, and the order of the cases
// does not matter.
std::vector<RunCase> RunCases() {
  std::vector<RunCase> cases;
  // No arguments at all is a good command line and leaves each option at its default.
  cases.push_back({{}, host::HostOptions{}});
  cases.push_back(
      {{"--headless", "--key", "2s:space"}, Headless({{At(2 * kDotsPerSecond), kSpace}})});
  // Several keys keep their order, also when it is not the order of time.
  cases.push_back({{"--headless", "--key", "3s:a", "--key", "250ms:enter", "--key", "f120:esc",
                    "--key=1.5s:f1"},
                   Headless({{At(3 * kDotsPerSecond), kLetterA},
                             {At(250 * kDotsPerMillisecond), kEnter},
                             {Frame(120), kEsc},
                             {At(kDotsPerSecond * 3 / 2), kF1}})});
  // --key needs --headless but may come before it, so that rule can be checked only once all the
  // arguments are read. A key at time 0 is allowed as well.
  cases.push_back({{"--key", "0s:ctrl+break", "--headless"}, Headless({{At(0), kBreak}})});
  {
    // Frame 1 is the lowest number --key takes. The 10m below must come out as 600 seconds in
    // dots, while the directory and the trace file are kept just as they were typed.
    host::HostOptions options = Headless({{Frame(1), kSpace}});
    options.time_limit = 600 * kDotsPerSecond;
    options.frames_dir = "out/frames";
    options.trace_file = "run.trace";
    cases.push_back({{"--headless", "--key", "f1:space", "--time-limit", "10m", "--frames",
                      "out/frames", "--trace", "run.trace"},
                     options});
  }
  // Three spellings of one hour must give the same number of dots. 60m is good on its own, whereas
  // 1h60m is refused in the table of failures: a part that follows a larger unit may not reach a
  // whole one of that unit.
  for (const char* limit : {"3600s", "1h", "60m"}) {
    host::HostOptions options = Headless({{At(kDotsPerSecond), kSpace}});
    options.time_limit = 3600 * kDotsPerSecond;
    cases.push_back({{"--headless", "--key", "1s:space", "--time-limit", limit}, options});
  }
  {
    // The window's options, all given without --headless, which would refuse them. --refresh host
    // and --aspect 1:1 each become a bool, 16 is the largest scale accepted, and --trace works for
    // a window as it does for a headless run.
    host::HostOptions options;
    options.refresh_host = true;
    options.square_pixels = true;
    options.scale = 16;
    options.fullscreen = true;
    options.trace_file = "window.trace";
    cases.push_back({{"--refresh", "host", "--aspect", "1:1", "--scale", "16", "--fullscreen",
                      "--trace", "window.trace"},
                     options});
  }
  {
    // A value that only looks like an option, and one given with "=", are values.
    host::HostOptions options = Headless({{At(kDotsPerSecond), kSpace}});
    // The "=" is what makes this a value: "--trace --frames" as two arguments is refused, since an
    // option's name is never taken as a value. "-out" needs no "=" because no option has that
    // name.
    options.trace_file = "--frames";
    options.frames_dir = "-out";
    cases.push_back(
        {{"--headless", "--key", "1s:space", "--trace=--frames", "--frames", "-out"}, options});
  }
  {
    // Below a dot, a time limit is rounded up to one, not down to 0.
    host::HostOptions options = Headless({{At(0), kSpace}});
    options.time_limit = 3;
    cases.push_back({{"--headless", "--key", "0s:space", "--time-limit", "0.0000001s"}, options});
  }
  {
    // Recordings without a key: --until ends the run.
    host::HostOptions options = Headless({});
    // Five recordings in one run, kept in the order given, one of them with its extension in
    // capitals. The still at f300 comes at about 4.28s, with retrace starts some 14.27ms apart, so
    // it lies well before the end at 8s.
    options.records = Records({"a.gif", "out/b.MP4", "c.webm", "d.apng", "e.png"});
    options.record_width = 640;
    options.record_height = 480;
    options.shot = Frame(300);
    options.until = At(8 * kDotsPerSecond);
    options.quiet = true;
    cases.push_back({{"--headless", "--until", "8s", "--record", "a.gif", "--record", "out/b.MP4",
                      "--record", "c.webm", "--record", "d.apng", "--record", "e.png",
                      "--record-size", "640x480", "--shot", "f300", "--quiet"},
                     options});
  }
  {
    // Recordings from a later start: up to --until itself (2s's retrace start is
    // f141), and up to the time limit when the run has no --until.
    host::HostOptions options = Headless({});
    // The tightest range that is still accepted. f140 comes at about 1.996s, just before 2s, so
    // recording starts at f141, at 2.0107s, which is also the end: one picture is left. Starting
    // from 2.011s would mean f142, and that is refused in the table of failures.
    options.records = Records({"scroller.gif"});
    options.record_from = At(2 * kDotsPerSecond);
    options.until = Frame(141);
    cases.push_back(
        {{"--headless", "--until", "f141", "--record-from", "2s", "--record", "scroller.gif"},
         options});
    // Here the time limit of 2s is the end. f140, at about 1.996s, is the last retrace start
    // before it; the table of failures has f142 with the same limit, which is too late.
    host::HostOptions limited = Headless({{At(kDotsPerSecond), kSpace}});
    limited.records = Records({"end.mp4"});
    limited.record_from = Frame(140);
    limited.time_limit = 2 * kDotsPerSecond;
    cases.push_back({{"--headless", "--key", "1s:space", "--time-limit", "2s", "--record-from",
                      "f140", "--record", "end.mp4"},
                     limited});
    // A window takes neither --until nor --time-limit, as both need --headless, so there is no end
    // that a late --record-from could be held against.
    host::HostOptions window;
    window.records = Records({"window.webm"});
    window.record_from = At(5 * kDotsPerSecond);
    cases.push_back({{"--record", "window.webm", "--record-from", "5s"}, window});
  }
  {
    // A still at --until's own retrace start is the run's last picture, and one
    // at --record-from's is the recordings' first.
    host::HostOptions last = Headless({});
    // The still and the end share f100 exactly, so the check must refuse only a still that comes
    // after the end. A key is treated otherwise: one at the very time of --until or --time-limit
    // is refused, as it would never be pressed.
    last.records = Records({"last.png"});
    last.shot = Frame(100);
    last.until = Frame(100);
    cases.push_back(
        {{"--headless", "--shot", "f100", "--until", "f100", "--record", "last.png"}, last});
    host::HostOptions first = Headless({});
    first.records = Records({"first.png"});
    // The product is taken before the division; 3 / 2 on its own is 1 in whole numbers and would
    // make this one second. The start below must be the same number of dots, since a still before
    // --record-from is refused.
    first.shot = At(kDotsPerSecond * 3 / 2);
    first.record_from = At(kDotsPerSecond * 3 / 2);
    first.until = At(2 * kDotsPerSecond);
    cases.push_back({{"--headless", "--until", "2s", "--shot", "1.5s", "--record-from", "1.5s",
                      "--record", "first.png"},
                     first});
  }
  {
    // The window records too.
    host::HostOptions options;
    options.records = Records({"window.gif"});
    cases.push_back({{"--record", "window.gif"}, options});
  }
  {
    // vga and 4:3 are the defaults spelled out, so only the scale is set here: the other two
    // fields must come out as if their options had not been given. 1 is the smallest scale
    // accepted.
    host::HostOptions options;
    options.scale = 1;
    cases.push_back({{"--refresh", "vga", "--aspect", "4:3", "--scale", "1"}, options});
  }
  {
    // A file without an extension takes --record-format's format; FORMAT:FILE
    // names one of several, also over its extension.
    host::HostOptions options = Headless({});
    options.until = At(2 * kDotsPerSecond);
    // Traced for the arguments below: webm:out.bin and png:still.gif name their files, the second
    // against its own extension, and x.apng keeps the format of its name. That leaves /dev/stdout
    // for the bare GIF, whose capitals do not matter. GIF is given first and out.bin still ends as
    // webm, so the outcome does not depend on which format was read earlier.
    options.records = {{"/dev/stdout", host::RecordingFormatNamed("gif")},
                       {"out.bin", host::RecordingFormatNamed("webm")},
                       {"still.gif", host::RecordingFormatNamed("png")},
                       {"x.apng", host::RecordingFormatNamed("apng")}};
    cases.push_back({{"--headless", "--until", "2s", "--record", "/dev/stdout", "--record",
                      "out.bin", "--record", "still.gif", "--record", "x.apng", "--record-format",
                      "GIF", "--record-format", "webm:out.bin", "--record-format", "png:still.gif"},
                     options});
  }
  // Without --time-limit, the limit grows to cover --until, and a key with a
  // minute after it for the intro's end; times as the progress line prints them.
  const struct {
    // Options and their values by turns, without --headless, which the loop below puts in front.
    std::vector<std::string> arguments;
    // The limit is never below an hour, so --until 30s still gives 3600 seconds. --until counts as
    // it is, 2h being 7200. A key gets 60 seconds more: 90m is 5400 + 60 = 5460, while 59m and its
    // minute make just the hour. With several keys the latest counts, wherever it stands: 1h09m is
    // 4140 seconds, and 4200 with the minute, although 1m30s is given after it.
    pc::Dots limit;
  } grown[] = {
      {{"--until", "2h"}, 7200 * kDotsPerSecond},
      {{"--until", "1h30m"}, 5400 * kDotsPerSecond},
      {{"--until", "30s"}, 3600 * kDotsPerSecond},
      {{"--key", "90m:space"}, 5460 * kDotsPerSecond},
      {{"--key", "1h:space"}, 3660 * kDotsPerSecond},
      {{"--key", "59m:space"}, 3600 * kDotsPerSecond},
      {{"--key", "1h09m:space", "--key", "1m30s:a"}, 4200 * kDotsPerSecond},
  };
  // Works out the expected options from the row's own arguments, so that a row needs to state only
  // its limit.
  for (const auto& [extra, limit] : grown) {
    host::HostOptions options = Headless({});
    // Steps over pairs of an option and its value. Testing i + 1 keeps the value's index within
    // the row.
    for (std::size_t i = 0; i + 1 < extra.size(); i += 2) {
      // Takes the WHEN of a WHEN:KEY. The value of --until has no colon, so find() gives npos and
      // substr() returns the whole text.
      const std::string when = extra[i + 1].substr(0, extra[i + 1].find(':'));
      // The result is used without a check, so each row must hold a duration that can be parsed.
      // At() makes a time of it, so a frame such as f120 has no place in this table.
      const When at = At(*host_common::ParseDuration(when));
      if (extra[i] == "--until") options.until = at;
      if (extra[i] == "--key") {
        // Tells apart only the two keys the rows use: whatever does not end in "space" is expected
        // to be the letter a. A row with another key needs a branch of its own here.
        options.keys.push_back({at, extra[i + 1].ends_with("space") ? kSpace : kLetterA});
      }
    }
    options.time_limit = limit;
    // --until and --key are refused without --headless, so each row gets it first.
    std::vector<std::string> arguments = {"--headless"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    cases.push_back({arguments, options});
  }
  return cases;
}

// Runs the accepted command lines one after another. A case carries no name; its joined arguments
// identify it when it fails.
TEST(ParseCommandLineTest, TurnsGoodArgumentsIntoOptions) {
  for (const RunCase& c : RunCases()) {
    const CommandLine result = host::ParseCommandLine(c.arguments);
    // When a good command line is refused, the options mean nothing, so the test stops here and
    // shows the parser's own message after the arguments. A difference in the options, checked
    // next, lets the remaining cases run.
    ASSERT_EQ(result.action, CommandLine::Action::kRun) << Joined(c.arguments) << result.text;
    EXPECT_EQ(result.options, c.expected) << Joined(c.arguments);
  }
}

// One command line that must be refused, and what the user is told about it.
struct FailCase {
  std::vector<std::string> arguments;
  // The whole message, compared character for character: it starts with "intro: " and has no
  // newline at its end. Any change to the parser's wording has to be made here too.
  std::string error;
};

// Covers malformed options, bad values, options that do not go together and runs that could not do
// what was asked. Each row gives one message only, so a command line with several faults would
// also fix which of them is reported first.
TEST(ParseCommandLineTest, RejectsBadArgumentsWithOneLineNamingThem) {
  // Messages with quotes are raw strings, so \x0A in one of them is four characters, while the \n
  // in its argument is a real newline. Times that fall between retrace starts count from the next
  // one: with --until 2s, a still at 1.999s would be taken at f141, at 2.0107s, after the end, and
  // so it is refused. The time limit of 1h in one message is the default, as that row gives none.
  // A frame number too large for the clock has its own message for --key and --until, but counts
  // as after the end for --record-from.
  const FailCase cases[] = {
      {{"--headless", "--key", "2s:hyper"}, R"(intro: --key "2s:hyper": unknown key "hyper")"},
      {{"--headless", "--key", "2s:"}, R"(intro: --key "2s:": unknown key "")"},
      {{"--headless", "--key", "2s:shift"}, R"(intro: --key "2s:shift": unknown key "shift")"},
      {{"--headless", "--key", "2s:ctrl+1"},
       R"(intro: --key "2s:ctrl+1": the PC puts nothing into the keyboard buffer for "ctrl+1")"},
      {{"--headless", "--key", "2s:CTRL+ALT+DEL"},
       R"(intro: --key "2s:CTRL+ALT+DEL": the PC puts nothing into the keyboard buffer for "CTRL+ALT+DEL")"},
      {{"--headless", "--key", "2x:space"},
       R"(intro: --key "2x:space": bad time "2x" (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--key", "f0:space"},
       R"(intro: --key "f0:space": bad time "f0" (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--key", "-1s:space"},
       R"(intro: --key "-1s:space": bad time "-1s" (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--key", "space"},
       R"(intro: --key "space": expected WHEN:KEY, e.g. 2s:space, 250ms:enter or f120:esc)"},
      // One bad key among good ones is still named.
      {{"--headless", "--key", "1s:a", "--key", "2s:b", "--key", "3s:nope"},
       R"(intro: --key "3s:nope": unknown key "nope")"},
      {{"--headless"},
       "intro: --headless needs at least one --key WHEN:KEY, e.g. --key 2s:space (the intro "
       "ends only on a key), or --until WHEN"},
      {{"--headless", "--frames", "out"},
       "intro: --headless needs at least one --key WHEN:KEY, e.g. --key 2s:space (the intro "
       "ends only on a key), or --until WHEN"},
      {{"--headless", "--key", "1s:a", "--time-limit", "0s"},
       R"(intro: --time-limit "0s": expected a virtual time above 0, e.g. 30s, 10m or 1h)"},
      {{"--headless", "--key", "1s:a", "--time-limit", "f100"},
       R"(intro: --time-limit "f100": expected a virtual time above 0, e.g. 30s, 10m or 1h)"},
      {{"--headless", "--key", "1s:a", "--time-limit", "1 hour"},
       R"(intro: --time-limit "1 hour": expected a virtual time above 0, e.g. 30s, 10m or 1h)"},
      {{"--headless", "--key", "1s:a", "--frames="},
       "intro: --frames needs a DIR (see intro --help)"},
      {{"--trace="}, "intro: --trace needs a FILE (see intro --help)"},
      // Malformed options get our words, never the parser's.
      {{"--headless", "--key"}, "intro: --key needs a WHEN:KEY (see intro --help)"},
      {{"--scale"}, "intro: --scale needs an N (see intro --help)"},
      {{"--scale", "2", "--scale", "3"},
       "intro: --scale is given twice; give it once (see intro --help)"},
      {{"--trace", "a", "--trace=b"},
       "intro: --trace is given twice; give it once (see intro --help)"},
      {{"--shot", "1s", "--shot", "2s"},
       "intro: --shot is given twice; give it once (see intro --help)"},
      {{"--quiet=maybe"}, "intro: --quiet takes no value (see intro --help)"},
      {{"--headless=yes", "--until", "1s"}, "intro: --headless takes no value (see intro --help)"},
      {{"--help=x"}, "intro: --help takes no value (see intro --help)"},
      {{"--bogus"}, R"(intro: unknown option "--bogus" (see intro --help))"},
      {{"--headless", "--key", "1s:a", "-x"}, R"(intro: unknown option "-x" (see intro --help))"},
      {{"run"}, R"(intro: unexpected argument "run" (intro takes only options; see intro --help))"},
      // One dash: CLI11 alone would read "-headless" as -h and print the help.
      {{"-headless", "--key", "1s:space"},
       R"(intro: unknown option "-headless" (did you mean --headless? see intro --help))"},
      {{"--headless", "-key", "1s:space"},
       R"(intro: unknown option "-key" (did you mean --key? see intro --help))"},
      {{"-hx"}, R"(intro: unknown option "-hx" (see intro --help))"},
      // An option's name is never its value.
      {{"--trace", "--frames", "out"},
       R"(intro: --trace needs a FILE, not the option "--frames" (see intro --help))"},
      {{"--trace", "--fullscreen"},
       R"(intro: --trace needs a FILE, not the option "--fullscreen" (see intro --help))"},
      {{"--headless", "--frames", "--key", "1s:a"},
       R"(intro: --frames needs a DIR, not the option "--key" (see intro --help))"},
      {{"--headless", "--key", "--time-limit=1s"},
       R"(intro: --key needs a WHEN:KEY, not the option "--time-limit=1s" (see intro --help))"},
      // A control character in a value is written out, so the message stays one line.
      {{"--headless", "--key", "1s:a\nb"}, R"(intro: --key "1s:a\x0Ab": unknown key "a\x0Ab")"},
      {{"--scale", "-h"}, R"(intro: --scale needs an N, not the option "-h" (see intro --help))"},
      {{"--scale", "0"}, R"(intro: --scale "0": expected a whole number from 1 to 16)"},
      {{"--scale", "17"}, R"(intro: --scale "17": expected a whole number from 1 to 16)"},
      {{"--scale", "2x"}, R"(intro: --scale "2x": expected a whole number from 1 to 16)"},
      {{"--scale", "-3"}, R"(intro: --scale "-3": expected a whole number from 1 to 16)"},
      {{"--refresh", "60"}, R"(intro: --refresh "60": expected vga or host)"},
      {{"--aspect", "16:9"}, R"(intro: --aspect "16:9": expected 4:3 or 1:1)"},
      {{"--key", "2s:space"}, "intro: --key needs --headless"},
      {{"--until", "8s"}, "intro: --until needs --headless"},
      {{"--headless", "--until", "8"},
       R"(intro: --until "8": bad time (use e.g. 8s, 250ms or f560))"},
      {{"--headless", "--until", "2s", "--record", "run.avi"},
       R"(intro: --record "run.avi": unknown kind of file; name it .gif, .mp4, .webm, .apng or .png, or give its format with --record-format)"},
      {{"--headless", "--until", "2s", "--record", "run"},
       R"(intro: --record "run": unknown kind of file; name it .gif, .mp4, .webm, .apng or .png, or give its format with --record-format)"},
      {{"--headless", "--until", "2s", "--record", "run", "--record-format", "avi"},
       R"(intro: --record-format "avi": unknown format "avi"; name gif, mp4, webm, apng or png, alone or as FORMAT:FILE)"},
      {{"--headless", "--until", "2s", "--record", "run", "--record-format", "gif",
        "--record-format", "mp4"},
       R"(intro: --record-format "mp4": a second format for the same recordings; give FORMAT:FILE for each)"},
      {{"--headless", "--until", "2s", "--record", "a", "--record-format", "gif:b"},
       R"(intro: --record-format "gif:b": there is no --record "b")"},
      {{"--headless", "--until", "2s", "--record", "a", "--record-format", "gif:a",
        "--record-format", "png:a"},
       R"(intro: --record-format "png:a": a second format for "a")"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record-format", "mp4"},
       R"(intro: --record-format "mp4": no --record FILE is without a format of its own)"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--shot", "1s"},
       "intro: --shot needs a --record FILE.png to take the still"},
      {{"--headless", "--until", "2s", "--record", "a.png", "--shot", "soon"},
       R"(intro: --shot "soon": bad time (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record-from", "soon"},
       R"(intro: --record-from "soon": bad time (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--until", "2s", "--record-from", "1s"},
       "intro: --record-from needs a --record FILE to start"},
      // The first retrace start at or after 2.011s is f142 at 2.0249s, after f141 at 2.0107s.
      {{"--headless", "--until", "f141", "--record", "a.gif", "--record-from", "2.011s"},
       R"(intro: --record-from "2.011s": the recordings would start after the run's end at --until f141)"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record-from", "f142"},
       R"(intro: --record-from "f142": the recordings would start after the run's end at --until 2s)"},
      {{"--headless", "--key", "1s:space", "--time-limit", "2s", "--record", "a.gif",
        "--record-from", "f142"},
       R"(intro: --record-from "f142": the recordings would start after the time limit of 2s)"},
      {{"--headless", "--key", "1s:space", "--record", "a.gif", "--record-from", "f51355078156208"},
       R"(intro: --record-from "f51355078156208": the recordings would start after the time limit of 1h)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "1281x960"},
       R"(intro: --record-size "1281x960": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "8x8"},
       R"(intro: --record-size "8x8": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "1280"},
       R"(intro: --record-size "1280": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "2562x1920"},
       R"(intro: --record-size "2562x1920": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      // What the command line alone decides, before the run.
      {{"--headless", "--until", "2h", "--time-limit", "1h"},
       "intro: --until 2h comes after --time-limit 1h; give a longer --time-limit, or none"},
      {{"--headless", "--key", "5s:space", "--time-limit", "300ms"},
       "intro: --key at 5s comes at or after --time-limit 300ms, so it is never pressed; give a "
       "longer --time-limit, or none"},
      {{"--headless", "--key", "1s:space", "--time-limit", "1s"},
       "intro: --key at 1s comes at or after --time-limit 1s, so it is never pressed; give a "
       "longer --time-limit, or none"},
      {{"--headless", "--key", "f51355078156208:space"},
       "intro: --key at f51355078156208 never comes on the clock"},
      {{"--headless", "--until", "f51355078156208"},
       "intro: --until f51355078156208 never comes on the clock"},
      {{"--headless", "--key", "203539049.9h:space"},
       R"(intro: --key "203539049.9h:space": bad time "203539049.9h" (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--until", "2s", "--key", "5s:space"},
       "intro: --key at 5s comes at or after --until 2s, which ends the run first, so it is "
       "never pressed"},
      {{"--headless", "--until", "2s", "--key", "f141:space"},
       "intro: --key at f141 comes at or after --until 2s, which ends the run first, so it is "
       "never pressed"},
      {{"--headless", "--until", "2s", "--record", "late.png", "--shot", "5s"},
       "intro: --shot 5s comes after the run's end at --until 2s, so the still would never be "
       "taken"},
      {{"--headless", "--until", "2s", "--record", "late.png", "--shot", "1.999s"},
       "intro: --shot 1.999s comes after the run's end at --until 2s, so the still would never "
       "be taken"},
      {{"--headless", "--key", "1s:a", "--time-limit", "3s", "--record", "late.png", "--shot",
        "f300"},
       "intro: --shot f300 comes after the run's end at --time-limit 3s, so the still would "
       "never be taken"},
      {{"--headless", "--until", "2s", "--record", "x.gif", "--record-size", "640x480"},
       "intro: --record-size sizes .mp4 and .webm recordings, and none is made; record one, or "
       "leave --record-size out"},
      {{"--record-size", "640x480"},
       "intro: --record-size sizes .mp4 and .webm recordings, and none is made; record one, or "
       "leave --record-size out"},
      // Two outputs naming one file, however spelled.
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record", "a.gif"},
       R"(intro: --record "a.gif" and --record "a.gif" name the same file; give each its own)"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record", "./a.gif"},
       R"(intro: --record "a.gif" and --record "./a.gif" name the same file; give each its own)"},
      {{"--headless", "--until", "2s", "--record", "x.gif", "--trace", "x.gif"},
       R"(intro: --trace "x.gif" and --record "x.gif" name the same file; give each its own)"},
      {{"--headless", "--until", "2s", "--frames", "out", "--record", "out/../out/000005.png"},
       R"(intro: --record "out/../out/000005.png" is a frame's file of --frames "out", which the frames would replace; give it another name)"},
      // What the command line alone decides is refused before the run, in the
      // user's own words.
      {{"--headless", "--until", "10ms", "--record", "u.gif"},
       R"(intro: --until "10ms" ends the run before the first retrace start at 0.013093s, where the recordings start, so they would have no picture)"},
      {{"--headless", "--until", "0s", "--record", "u.gif"},
       R"(intro: --until "0s" ends the run before the first retrace start at 0.013093s, where the recordings start, so they would have no picture)"},
      {{"--headless", "--until", "2s", "--shot", "1s", "--record-from", "1.5s", "--record",
        "u.png"},
       R"(intro: --shot "1s" comes before --record-from "1.5s", where the recordings start; give a later --shot)"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record-from", "1999ms"},
       R"(intro: --record-from "1999ms": the recordings would start after the run's end at --until 2s)"},
      {{"--headless", "--until", "1s", "--trace", ""},
       R"(intro: --trace "": an empty name names no file; give one)"},
      {{"--headless", "--until", "1s", "--frames", ""},
       R"(intro: --frames "": an empty name names no file; give one)"},
      {{"--headless", "--until", "1s", "--record", "", "--record-format", "gif"},
       R"(intro: --record "": an empty name names no file; give one)"},
      {{"--headless", "--headless", "--until", "1s"},
       "intro: --headless is given twice; give it once (see intro --help)"},
      {{"--quiet", "--quiet"}, "intro: --quiet is given twice; give it once (see intro --help)"},
      {{"--headless", "--until", "1m90s"},
       R"(intro: --until "1m90s": bad time (use e.g. 8s, 250ms or f560))"},
      {{"--headless", "--key", "1s:a", "--time-limit", "1h60m"},
       R"(intro: --time-limit "1h60m": expected a virtual time above 0, e.g. 30s, 10m or 1h)"},
      {{"--headless", "--key", "1s:break"},
       R"(intro: --key "1s:break": the break key is ctrl+break)"},
      {{"--headless", "--key", "1s:Shift+Break"},
       R"(intro: --key "1s:Shift+Break": the break key is ctrl+break)"},
      {{"--frames", "out"}, "intro: --frames needs --headless"},
      {{"--time-limit", "1s"}, "intro: --time-limit needs --headless"},
      {{"--headless", "--key", "1s:a", "--scale", "2"},
       "intro: --scale is a window option and cannot go with --headless"},
      {{"--headless", "--key", "1s:a", "--refresh", "host"},
       "intro: --refresh is a window option and cannot go with --headless"},
      {{"--headless", "--key", "1s:a", "--aspect", "1:1"},
       "intro: --aspect is a window option and cannot go with --headless"},
      {{"--headless", "--key", "1s:a", "--fullscreen"},
       "intro: --fullscreen is a window option and cannot go with --headless"},
  };
  // Both checks let the loop go on, so one run lists every row whose message has changed. A row
  // that is accepted by mistake fails on its action and shows its arguments.
  for (const FailCase& c : cases) {
    const CommandLine result = host::ParseCommandLine(c.arguments);
    EXPECT_EQ(result.action, CommandLine::Action::kFail) << Joined(c.arguments);
    EXPECT_EQ(result.text, c.error) << Joined(c.arguments);
  }
}

// The version goes out as text to print, not as a failure, and needs no other option.
TEST(ParseCommandLineTest, PrintsTheVersion) {
  const CommandLine result = host::ParseCommandLine({"--version"});
  EXPECT_EQ(result.action, CommandLine::Action::kPrint);
  // INTRO_VERSION must be a string literal, as the compiler joins it to its neighbours. Unlike an
  // error message, this text ends with its own newline.
  EXPECT_EQ(result.text, "kobaltmuehle95 " INTRO_VERSION "\n");
}

// Looks for phrases rather than comparing the whole help, so its wording can change around them.
// The sentence on the pictures folder is searched for with its line break, so wrapping the help
// differently means changing it here as well.
TEST(ParseCommandLineTest, PrintsHelpNamingEveryOption) {
  for (const char* flag : {"--help", "-h"}) {
    // --headless alone would fail for want of a key or --until. With a help flag after it the help
    // is printed all the same, so help goes before the checks on what belongs together.
    const CommandLine result = host::ParseCommandLine({"--headless", flag});
    EXPECT_EQ(result.action, CommandLine::Action::kPrint) << flag;
    // Not only options: the list also has the form of --key's value, the name of the break key and
    // the key combinations of the window.
    for (const char* option :
         {"--headless",    "--key",      "WHEN:KEY",  "--time-limit",  "--frames",
          "--trace",       "--refresh",  "--aspect",  "--scale",       "--fullscreen",
          "--version",     "ctrl+break", "--record",  "--record-size", "--record-format",
          "--record-from", "--shot",     "--until",   "--quiet",       "Ctrl+F5",
          "Ctrl+F7",       "Alt+Enter",  "Ctrl+Pause"}) {
      EXPECT_NE(result.text.find(option), std::string::npos) << flag << " lacks " << option;
    }
    // Where the window's captures go, with the rule for the pictures folder.
    EXPECT_NE(
        result.text.find(
            "the pictures folder when the current one is the home folder or cannot\nbe written"),
        std::string::npos)
        << result.text;
    // Each --key takes one WHEN:KEY, each --record one FILE; it is the option that repeats.
    EXPECT_EQ(result.text.find("..."), std::string::npos) << result.text;
  }
}

}  // namespace
