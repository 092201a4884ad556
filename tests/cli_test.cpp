#include "linux_host/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::CommandLine;
using pc::kDotsPerMillisecond;
using pc::kDotsPerSecond;
using pc::KeyInput;
using pc::PcKey;
using pc::When;

constexpr KeyInput kSpace{.key = PcKey{0x20, 0x39}};
constexpr KeyInput kLetterA{.key = PcKey{0x61, 0x1E}};
constexpr KeyInput kEnter{.key = PcKey{0x0D, 0x1C}};
constexpr KeyInput kEsc{.key = PcKey{0x1B, 0x01}};
constexpr KeyInput kF1{.key = PcKey{0x00, 0x3B}};
constexpr KeyInput kBreak{.is_break = true, .key = PcKey{}};

When At(pc::Dots time) {
  return When{.kind = When::Kind::kTime, .time = time};
}
When Frame(std::uint64_t n) {
  return When{.kind = When::Kind::kFrame, .frame = n};
}

struct RunCase {
  std::vector<std::string> arguments;
  host::HostOptions expected;
};

host::HostOptions Headless(std::vector<host::ScheduledInput> keys) {
  host::HostOptions options;
  options.headless = true;
  options.keys = std::move(keys);
  return options;
}

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += argument + " ";
  return text;
}

std::vector<RunCase> RunCases() {
  std::vector<RunCase> cases;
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
  cases.push_back({{"--key", "0s:ctrl+break", "--headless"}, Headless({{At(0), kBreak}})});
  {
    host::HostOptions options = Headless({{Frame(1), kSpace}});
    options.time_limit = 600 * kDotsPerSecond;
    options.frames_dir = "out/frames";
    options.trace_file = "run.trace";
    cases.push_back({{"--headless", "--key", "f1:space", "--time-limit", "10m", "--frames",
                      "out/frames", "--trace", "run.trace"},
                     options});
  }
  for (const char* limit : {"3600s", "1h", "60m"}) {
    host::HostOptions options = Headless({{At(kDotsPerSecond), kSpace}});
    options.time_limit = 3600 * kDotsPerSecond;
    cases.push_back({{"--headless", "--key", "1s:space", "--time-limit", limit}, options});
  }
  {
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
    options.trace_file = "--frames";
    options.frames_dir = "-out";
    cases.push_back(
        {{"--headless", "--key", "1s:space", "--trace=--frames", "--frames", "-out"}, options});
  }
  {
    // Below a dot, a time limit is rounded up to one, not down to 0.
    host::HostOptions options = Headless({{At(kDotsPerSecond), kSpace}});
    options.time_limit = 3;
    cases.push_back({{"--headless", "--key", "1s:space", "--time-limit", "0.0000001s"}, options});
  }
  {
    // Recordings without a key: --until ends the run.
    host::HostOptions options = Headless({});
    options.records = {"a.gif", "out/b.MP4", "c.webm", "d.apng", "e.png"};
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
    // The window records too.
    host::HostOptions options;
    options.records = {"window.gif"};
    cases.push_back({{"--record", "window.gif"}, options});
  }
  {
    host::HostOptions options;
    options.scale = 1;
    cases.push_back({{"--refresh", "vga", "--aspect", "4:3", "--scale", "1"}, options});
  }
  return cases;
}

TEST(ParseCommandLineTest, TurnsGoodArgumentsIntoOptions) {
  for (const RunCase& c : RunCases()) {
    const CommandLine result = host::ParseCommandLine(c.arguments);
    ASSERT_EQ(result.action, CommandLine::Action::kRun) << Joined(c.arguments) << result.text;
    EXPECT_EQ(result.options, c.expected) << Joined(c.arguments);
  }
}

struct FailCase {
  std::vector<std::string> arguments;
  std::string error;
};

TEST(ParseCommandLineTest, RejectsBadArgumentsWithOneLineNamingThem) {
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
       "intro: --frames: 1 required DIR missing (see intro --help)"},
      {{"--trace="}, "intro: --trace: 1 required FILE missing (see intro --help)"},
      // Malformed options get the parser's own words on the same one line.
      {{"--headless", "--key"}, "intro: --key: 1 required WHEN:KEY missing (see intro --help)"},
      {{"--scale"}, "intro: --scale: 1 required N missing (see intro --help)"},
      {{"--scale", "2", "--scale", "3"},
       "intro: --scale: At Most 1 required but received 2 (see intro --help)"},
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
       R"(intro: --record "run.avi": unknown kind of file; name it .gif, .mp4, .webm, .apng or .png)"},
      {{"--headless", "--until", "2s", "--record", "run"},
       R"(intro: --record "run": unknown kind of file; name it .gif, .mp4, .webm, .apng or .png)"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--record", "a.gif"},
       R"(intro: --record "a.gif": given twice)"},
      {{"--headless", "--until", "2s", "--record", "a.gif", "--shot", "1s"},
       "intro: --shot needs a --record FILE.png to take the still"},
      {{"--headless", "--until", "2s", "--record", "a.png", "--shot", "soon"},
       R"(intro: --shot "soon": bad time (use e.g. 1.5s, 250ms or f120))"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "1281x960"},
       R"(intro: --record-size "1281x960": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "8x8"},
       R"(intro: --record-size "8x8": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "1280"},
       R"(intro: --record-size "1280": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
      {{"--headless", "--until", "2s", "--record", "a.mp4", "--record-size", "2562x1920"},
       R"(intro: --record-size "2562x1920": expected an even width and height from 16 to 2560, e.g. 1280x960)"},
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
  for (const FailCase& c : cases) {
    const CommandLine result = host::ParseCommandLine(c.arguments);
    EXPECT_EQ(result.action, CommandLine::Action::kFail) << Joined(c.arguments);
    EXPECT_EQ(result.text, c.error) << Joined(c.arguments);
  }
}

TEST(ParseCommandLineTest, PrintsTheVersion) {
  const CommandLine result = host::ParseCommandLine({"--version"});
  EXPECT_EQ(result.action, CommandLine::Action::kPrint);
  EXPECT_EQ(result.text, "kobaltmuehle95 " INTRO_VERSION "\n");
}

TEST(ParseCommandLineTest, PrintsHelpNamingEveryOption) {
  for (const char* flag : {"--help", "-h"}) {
    const CommandLine result = host::ParseCommandLine({"--headless", flag});
    EXPECT_EQ(result.action, CommandLine::Action::kPrint) << flag;
    for (const char* option :
         {"--headless", "--key", "WHEN:KEY", "--time-limit", "--frames", "--trace", "--refresh",
          "--aspect", "--scale", "--fullscreen", "--version", "ctrl+break", "--record",
          "--record-size", "--shot", "--until", "--quiet"}) {
      EXPECT_NE(result.text.find(option), std::string::npos) << flag << " lacks " << option;
    }
    // Each --key takes one WHEN:KEY, each --record one FILE; it is the option that repeats.
    EXPECT_EQ(result.text.find("..."), std::string::npos) << result.text;
  }
}

}  // namespace
