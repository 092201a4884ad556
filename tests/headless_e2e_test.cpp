// Runs the built `intro` program headless, as a user would, and checks what the
// program adds to the stand-in's run: its exit status, its messages, its trace
// file and its frames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/headless_run.h"
#include "tests/intro_harness.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"
#include "tests/support/trace_capture.h"
#include "tools/logo_tables/png_reader.h"

namespace {

namespace fs = std::filesystem;

using headless_run::HeadlessRunTest;
using headless_run::Outcome;
using headless_run::ReadFile;
using headless_run::ShellQuoted;
using test_support::TraceLine;

// The run's trace file is the stand-in's own trace of the same run, line for
// line: the key came when --key said, and nothing was lost or added on the way
// to the file. What the intro does in it is intro_sequence_test's; here, what
// the program adds: its status, the trace file and its form, the frames.
TEST_F(HeadlessRunTest, RunsTheWholeIntroAndEndsOnTheKey) {
  const fs::path frames = folder_ / "frames";
  const fs::path trace_path = folder_ / "run.trace";
  const Outcome outcome = RunIntro({"--headless", "--key", "2s:space", "--frames", frames.string(),
                                    "--trace", trace_path.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.error_output;
  EXPECT_EQ(outcome.error_output, "");

  // One event a line, "<microseconds> <event> <arguments>", in the order of time,
  // and the retrace starts counted from 1.
  const std::string text = ReadFile(trace_path);
  ASSERT_TRUE(text.ends_with("\n"));
  const std::regex line_form("(0|[1-9][0-9]*) [a-z]+( [0-9a-f]+)*");
  std::istringstream raw_lines(text);
  std::string raw_line;
  while (std::getline(raw_lines, raw_line)) {
    ASSERT_TRUE(std::regex_match(raw_line, line_form)) << raw_line;
  }
  const std::vector<TraceLine> lines = ReadTrace(trace_path);
  std::uint64_t retraces = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      ASSERT_GE(lines[i].microseconds, lines[i - 1].microseconds) << lines[i];
    }
    if (lines[i].event.starts_with("retrace ")) {
      ASSERT_EQ(lines[i].event, "retrace " + std::to_string(++retraces)) << lines[i];
    }
  }

  const intro_test::IntroRun run =
      intro_test::RunIntroOnStandIn({.keys = {{intro_test::AtMilliseconds(2000), "space"}}});
  for (std::size_t i = 0; i < lines.size() && i < run.trace.size(); ++i) {
    ASSERT_EQ(lines[i], run.trace[i]) << "line " << i + 1;
  }
  EXPECT_EQ(lines.size(), run.trace.size());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().event, "exit 0");

  // One picture per retrace start, then the final text screen as the next frame.
  ASSERT_GT(retraces, 0u);
  for (std::uint64_t frame = 1; frame <= retraces + 1; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(frame));
    EXPECT_TRUE(fs::exists(frames / name)) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(retraces + 1));

  // The first retrace falls in the flash: an empty screen in a bright grey.
  const PngReadResult first_read = ReadIndexedPng((frames / "000001.png").string());
  ASSERT_EQ(first_read.error, "");
  const IndexedPicture& first = first_read.picture;
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 200);
  EXPECT_EQ(first.bit_depth, 8);
  EXPECT_EQ(first.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(first.pixels, std::vector<std::uint8_t>(320 * 200, 0));
  ASSERT_EQ(first.palette.size(), 256u);
  EXPECT_GT(first.palette[0].red, 230);
  EXPECT_EQ(first.palette[0].red, first.palette[0].green);
  EXPECT_EQ(first.palette[0].red, first.palette[0].blue);

  char last_name[32];
  std::snprintf(last_name, sizeof last_name, "%06llu.png",
                static_cast<unsigned long long>(retraces + 1));
  const PngReadResult last_read = ReadIndexedPng((frames / last_name).string());
  ASSERT_EQ(last_read.error, "");
  const IndexedPicture& last = last_read.picture;
  EXPECT_EQ(last.width, 640);
  EXPECT_EQ(last.height, 400);
  EXPECT_EQ(last.pixels, std::vector<std::uint8_t>(640 * 400, 0));
  // The text colours are back: colour 7, the text's grey, is not black.
  ASSERT_EQ(last.palette.size(), 256u);
  EXPECT_GT(last.palette[7].red, 0);
}

TEST_F(HeadlessRunTest, TheBreakKeyEndsWithStatus255BeforeTheFade) {
  const fs::path trace_path = folder_ / "break.trace";
  const Outcome outcome =
      RunIntro({"--headless", "--key", "1s:ctrl+break", "--trace", trace_path.string()});
  EXPECT_EQ(outcome.status, 255) << outcome.error_output;
  EXPECT_EQ(outcome.error_output, "");

  const std::vector<TraceLine> lines = ReadTrace(trace_path);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2].event, "console 5e 43 0d 0a");
  EXPECT_EQ(lines.back().event, "exit 255");
  for (const TraceLine& line : lines) EXPECT_NE(line.event, "mode 03");
}

TEST_F(HeadlessRunTest, RefusesToRunWithoutAKey) {
  const Outcome outcome = RunIntro({"--headless"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.error_output,
            "intro: --headless needs at least one --key WHEN:KEY, e.g. --key 2s:space (the intro "
            "ends only on a key), or --until WHEN\n");
}

// Installed under another name, the program's messages and help use that name.
TEST_F(HeadlessRunTest, MessagesNameTheProgramAsItWasStarted) {
  const fs::path renamed = folder_ / "kobaltmuehle95";
  fs::create_symlink(INTRO_PROGRAM, renamed);
  const std::string command =
      ShellQuoted(renamed.string()) + " -x 2>" + ShellQuoted(ErrorsPath().string()) + " >/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
  EXPECT_EQ(ReadFile(ErrorsPath()),
            "kobaltmuehle95: unknown option \"-x\" (see kobaltmuehle95 --help)\n");
}

TEST_F(HeadlessRunTest, ABadKeyNameIsOneLineAndStatus2) {
  const Outcome outcome = RunIntro({"--headless", "--key", "2s:hyper"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.error_output, "intro: --key \"2s:hyper\": unknown key \"hyper\"\n");
}

// What the command line alone decides is refused before the run: one line,
// status 2, and neither the trace nor the frames folder is made.
TEST_F(HeadlessRunTest, RefusesWhatTheCommandLineDecidesBeforeTheRun) {
  const fs::path trace_path = folder_ / "run.trace";
  const fs::path frames = folder_ / "frames";
  const std::string late_png = (folder_ / "late.png").string();
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    std::string line;
  } cases[] = {
      {{"--until", "2h", "--time-limit", "1h"},
       ">/dev/null",
       "intro: --until 2h comes after --time-limit 1h; give a longer --time-limit, or none"},
      {{"--key", "5s:space", "--time-limit", "300ms"},
       ">/dev/null",
       "intro: --key at 5s comes at or after --time-limit 300ms, so it is never pressed; give a "
       "longer --time-limit, or none"},
      {{"--key", "f51355078156208:space", "--time-limit", "0.0000001s"},
       ">/dev/null",
       "intro: --key at f51355078156208 never comes on the clock"},
      {{"--until", "2s", "--key", "5s:space"},
       ">/dev/null",
       "intro: --key at 5s comes at or after --until 2s, which ends the run first, so it is "
       "never pressed"},
      {{"--until", "2s", "--shot", "5s", "--record", late_png},
       ">/dev/null",
       "intro: --shot 5s comes after the run's end at --until 2s, so the still would never be "
       "taken"},
      {{"--until", "2s", "--record-size", "640x480", "--record", (folder_ / "x.gif").string()},
       ">/dev/null",
       "intro: --record-size sizes .mp4 and .webm recordings, and none is made; record one, or "
       "leave --record-size out"},
      {{"--until", "2s", "--quiet=maybe"},
       ">/dev/null",
       "intro: --quiet takes no value (see intro --help)"},
      {{"--until", "2s", "--shot", "1s", "--shot", "2s", "--record", late_png},
       ">/dev/null",
       "intro: --shot is given twice; give it once (see intro --help)"},
      {{"--until", "2s", "--record", "/dev/stdout", "--record-format", "mp4"},
       "| cat >/dev/null",
       "intro: --record \"/dev/stdout\": .mp4 goes back in its file at the end, so it cannot go "
       "into a pipe or a terminal; record it into a file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--trace", trace_path.string(), "--frames",
                                          frames.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome outcome = RunIntro(arguments, c.output);
    EXPECT_EQ(outcome.status, 2) << c.line;
    EXPECT_EQ(outcome.error_output, c.line + "\n");
    EXPECT_FALSE(fs::exists(trace_path)) << c.line;
    EXPECT_FALSE(fs::exists(frames)) << c.line;
    EXPECT_FALSE(fs::exists(late_png)) << c.line;
  }
}

TEST_F(HeadlessRunTest, StopsAtTheTimeLimitDuringTheFadeAfterTheKey) {
  const Outcome outcome = RunIntro({"--headless", "--key", "1s:a", "--time-limit", "1200ms"});
  EXPECT_EQ(outcome.status, 124);
  EXPECT_EQ(outcome.error_output,
            "intro: stopped at the time limit of 1.2s of virtual time; the intro had not ended "
            "yet\n");
}

// The frames folder the refused run would have made is not left behind.
TEST_F(HeadlessRunTest, NamesATraceFileThatCannotBeWritten) {
  const std::string path = (folder_ / "missing" / "run.trace").string();
  const fs::path frames = folder_ / "frames";
  const Outcome outcome =
      RunIntro({"--headless", "--key", "1s:space", "--trace", path, "--frames", frames.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error_output,
            "intro: cannot write the trace file \"" + path + "\": No such file or directory\n");
  EXPECT_FALSE(fs::exists(frames));
}

TEST_F(HeadlessRunTest, NamesAFramesFolderThatCannotBeCreated) {
  const fs::path file = folder_ / "plain_file";
  std::ofstream(file) << "not a folder";
  const std::string path = (file / "frames").string();
  const Outcome outcome = RunIntro({"--headless", "--key", "1s:space", "--frames", path});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error_output,
            "intro: cannot create the frames folder \"" + path + "\": Not a directory\n");
}

// A folder where a frame would go is found before the run, which writes no frame.
TEST_F(HeadlessRunTest, AFolderWhereAFrameGoesIsFoundBeforeTheRun) {
  const fs::path frames = folder_ / "frames";
  fs::create_directories(frames / "000005.png");
  const Outcome outcome =
      RunIntro({"--headless", "--key", "1s:space", "--frames", frames.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error_output, "intro: --frames: \"" + (frames / "000005.png").string() +
                                      "\" is not a file, and a frame goes there\n");
  EXPECT_FALSE(fs::exists(frames / "000001.png"));
}

// Every frame file in `frames`, numbered from 1 without a gap, is a whole PNG;
// how many there are.
std::uint64_t ExpectWholeFrames(const fs::path& frames) {
  std::uint64_t count = 0;
  for (const auto& entry : fs::directory_iterator(frames)) {
    ++count;
    const PngReadResult read = ReadIndexedPng(entry.path().string());
    EXPECT_EQ(read.error, "") << entry.path();
  }
  for (std::uint64_t frame = 1; frame <= count; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(frame));
    EXPECT_TRUE(fs::exists(frames / name)) << name;
  }
  return count;
}

struct SignalCase {
  const char* name;
  int signal;
  int status;
  std::vector<std::string> last_events;
  std::string error_output;
};

// Failure messages name the case.
void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class HeadlessSignalTest : public HeadlessRunTest,
                           public ::testing::WithParamInterface<SignalCase> {};

// Mid-run, with frames and a trace being written: Ctrl+C in the terminal is the
// break key; SIGTERM and SIGHUP stop the run. Every file is whole either way.
TEST_P(HeadlessSignalTest, EndsTheRunWithWholeFiles) {
  const SignalCase& c = GetParam();
  const fs::path frames = folder_ / "frames";
  const fs::path trace_path = folder_ / "run.trace";
  const pid_t pid = StartIntro({"--headless", "--key", "1000s:space", "--frames", frames.string(),
                                "--trace", trace_path.string()});
  ASSERT_GT(pid, 0);
  // Into the frame loop, with frames coming fast.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(frames / "000100.png") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool in_the_frame_loop = fs::exists(frames / "000100.png");
  kill(pid, c.signal);
  const Outcome outcome = WaitForIntro(pid);
  ASSERT_TRUE(in_the_frame_loop) << "the run did not reach frame 100";
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.error_output, c.error_output);

  const std::string trace = ReadFile(trace_path);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
  const std::vector<TraceLine> lines = ReadTrace(trace_path);
  ASSERT_GE(lines.size(), c.last_events.size());
  for (std::size_t i = 0; i < c.last_events.size(); ++i) {
    EXPECT_EQ(lines[lines.size() - c.last_events.size() + i].event, c.last_events[i]);
  }
  // The run ended long before its key, and wrote the frame it ended on.
  EXPECT_LT(lines.back().microseconds, 1'000'000'000u);
  EXPECT_GT(ExpectWholeFrames(frames), 100u);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HeadlessSignalTest,
    ::testing::Values(
        SignalCase{"sigint", SIGINT, 255, {"console 5e 43 0d 0a", "exit 255"}, ""},
        SignalCase{"sigterm", SIGTERM, 143, {"stop", "exit 143"}, "intro: stopped by SIGTERM\n"},
        SignalCase{"sighup", SIGHUP, 129, {"stop", "exit 129"}, "intro: stopped by SIGHUP\n"}),
    test_support::CaseName());

struct WriteErrorCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string output;  // where the program's output goes
  std::string error_output;
};

TEST_F(HeadlessRunTest, AWriteThatFailsIsOneLineWithItsReasonAndStatus1) {
  const WriteErrorCase cases[] = {
      {"full disk",
       {"--headless", "--key", "1s:space", "--trace", "/dev/full"},
       ">/dev/null",
       "intro: cannot write the trace file \"/dev/full\": No space left on device\n"},
      {"closed pipe",
       {"--headless", "--key", "1s:space", "--trace", "/dev/stdout"},
       "| head -1 >/dev/null",
       "intro: cannot write the trace file \"/dev/stdout\": Broken pipe\n"},
      {"help",
       {"--help"},
       ">/dev/full",
       "intro: cannot write the output: No space left on device\n"},
      {"version",
       {"--version"},
       ">/dev/full",
       "intro: cannot write the output: No space left on device\n"},
  };
  for (const WriteErrorCase& c : cases) {
    const Outcome outcome = RunIntro(c.arguments, c.output);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.error_output, c.error_output) << c.name;
  }
}

// Under a file-size limit (SIGXFSZ ignored, so that the write fails with
// "File too large" rather than killing the program), each recording that
// outgrows it is one line and status 1, and is never put in place.
TEST_F(HeadlessRunTest, ARecordingOverTheFileSizeLimitIsNotPutInPlace) {
  for (const char* format : {".gif", ".apng", ".mp4", ".webm", ".png"}) {
    SCOPED_TRACE(format);
    const fs::path folder = folder_ / (std::string("limited") + format);
    fs::create_directory(folder);
    const fs::path path = folder / (std::string("run") + format);
    const Outcome outcome =
        RunIntro({"--headless", "--until", "8s", "--quiet", "--record", path.string()},
                 ">/dev/null", "trap '' XFSZ; ulimit -f 8;");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error_output,
              "intro: cannot write \"" + path.string() + "\": File too large\n");
    EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
  }
}

TEST_F(HeadlessRunTest, FramesOverAnEarlierRunReplaceItsFramesOnly) {
  const fs::path frames = folder_ / "frames";
  ASSERT_EQ(RunIntro({"--headless", "--key", "2s:space", "--frames", frames.string()}).status, 0);
  const std::uint64_t first_run = ExpectWholeFrames(frames);
  // The user's own files, pictures named by a date or a number among them.
  const char* kept[] = {"notes.txt", "cover.png", "20231225.png", "1234567890123.png",
                        "0000001.png"};
  for (const char* name : kept) std::ofstream(frames / name) << "kept";
  ASSERT_EQ(RunIntro({"--headless", "--key", "1s:space", "--frames", frames.string()}).status, 0);
  for (const char* name : kept) {
    EXPECT_EQ(ReadFile(frames / name), "kept") << name;
    fs::remove(frames / name);
  }
  const std::uint64_t second_run = ExpectWholeFrames(frames);
  EXPECT_GT(second_run, 0u);
  EXPECT_LT(second_run, first_run);
}

// --until ends a run without a key as planned: status 0, a recording of the
// run up to then, and a trace that says how it ended.
TEST_F(HeadlessRunTest, UntilEndsARunWithoutAKeyWithStatus0) {
  const fs::path gif = folder_ / "scroller.gif";
  const fs::path trace_path = folder_ / "until.trace";
  const Outcome outcome = RunIntro(
      {"--headless", "--until", "2s", "--record", gif.string(), "--trace", trace_path.string()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.error_output, "");
  EXPECT_TRUE(fs::is_regular_file(gif));
  // The trace ends with --until's own event, where a time limit's is "timelimit".
  const std::vector<TraceLine> lines = ReadTrace(trace_path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().event, "until");
  EXPECT_EQ(lines.back().microseconds, 2'000'000u);
}

// A recording that cannot be written is one line and status 1; where the
// folder shows it, before the run starts, so that no frame is written either.
TEST_F(HeadlessRunTest, NamesARecordingThatCannotBeWritten) {
  fs::create_directory(folder_ / "taken.mp4");
  fs::create_symlink("/dev/full", folder_ / "full.webm");
  fs::create_symlink("loop2.gif", folder_ / "loop1.gif");
  fs::create_symlink("loop1.gif", folder_ / "loop2.gif");
  struct Case {
    std::string path;
    std::string error;
    bool before_the_run;
  };
  const std::string folder = folder_.string();
  const Case cases[] = {
      {folder + "/missing/run.gif",
       "intro: cannot write \"" + folder + "/missing/run.gif\": the folder \"" + folder +
           "/missing\" does not exist\n",
       true},
      {folder + "/taken.mp4", "intro: cannot write \"" + folder + "/taken.mp4\": it is a folder\n",
       true},
      {folder + "/loop1.gif",
       "intro: cannot write \"" + folder + "/loop1.gif\": Too many levels of symbolic links\n",
       true},
      {"/dev/full", "intro: cannot write \"/dev/full\": No space left on device\n", false},
  };
  const char* formats[] = {".gif", ".png", ".apng"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path frames = folder_ / "frames";
    fs::remove_all(frames);
    // /dev/full takes any name through a link; the folders keep theirs.
    std::vector<std::string> paths;
    if (c.path == "/dev/full") {
      for (const char* format : formats) {
        const fs::path link = folder_ / (std::string("full") + format);
        fs::remove(link);
        fs::create_symlink("/dev/full", link);
        paths.push_back(link.string());
      }
    } else {
      paths.push_back(c.path);
    }
    for (const std::string& path : paths) {
      const Outcome outcome = RunIntro(
          {"--headless", "--key", "1s:space", "--frames", frames.string(), "--record", path});
      EXPECT_EQ(outcome.status, 1);
      std::string expected = c.error;
      if (c.path == "/dev/full") {
        expected = "intro: cannot write \"" + path + "\": No space left on device\n";
      }
      EXPECT_EQ(outcome.error_output, expected);
      if (c.before_the_run) {
        EXPECT_FALSE(fs::exists(frames));
      }
    }
  }
  // The video formats say the same of a full disk.
  const Outcome video =
      RunIntro({"--headless", "--until", "1s", "--record", (folder_ / "full.webm").string()});
  EXPECT_EQ(video.status, 1);
  EXPECT_EQ(video.error_output, "intro: cannot write \"" + (folder_ / "full.webm").string() +
                                    "\": No space left on device\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "loop1.gif"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "loop2.gif"));
}

// A run killed while recording leaves no file under the recording's name, only
// a hidden one that says it is unfinished; a run stopped by SIGTERM or SIGHUP
// removes even that.
TEST_F(HeadlessRunTest, AnInterruptedRecordingLeavesNoFinishedLookingFile) {
  for (const int signal : {SIGKILL, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path folder = folder_ / ("recordings_" + std::to_string(signal));
    fs::create_directory(folder);
    const pid_t pid =
        StartIntro({"--headless", "--until", "1h", "--record", (folder / "long.gif").string(),
                    "--record", (folder / "long.mp4").string(), "--quiet"});
    ASSERT_GT(pid, 0);
    // Until both recordings' temporary files exist, however busy the machine,
    // then a moment more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto files = [&folder] {
      return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    while (files() < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool recording = files() == 2;
    if (recording) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(pid, signal), 0);
    int wait_status = 0;
    ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
    ASSERT_TRUE(recording) << "the recordings' temporary files did not appear";
    if (signal == SIGKILL) {
      ASSERT_TRUE(WIFSIGNALED(wait_status)) << "the run ended before it was killed";
    } else {
      ASSERT_TRUE(WIFEXITED(wait_status));
      EXPECT_EQ(WEXITSTATUS(wait_status), 128 + signal);
    }

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
      left.push_back(entry.path().filename().string());
    }
    if (signal != SIGKILL) {
      EXPECT_TRUE(left.empty()) << left.front();
      continue;
    }
    ASSERT_EQ(left.size(), 2u);
    for (const std::string& name : left) {
      EXPECT_TRUE(name.starts_with(".long.gif.partial-") || name.starts_with(".long.mp4.partial-"))
          << name;
    }
  }
}

// SIGTERM and SIGHUP while the recordings' ends are written still stop the run:
// its status, its line and no recording. The end is held up by a GIF written
// into a pipe that no one reads after its first bytes: the signal stops the
// writing there, cut short, as its line says, and a second GIF, a file, is
// dropped.
TEST_F(HeadlessRunTest, ASignalWhileTheRecordingsEndIsWrittenDropsThem) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path folder = folder_ / ("end_" + std::to_string(signal));
    fs::create_directory(folder);
    const fs::path pipe = folder / "pipe.gif";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    // A GIF's first frames wait for its colour map until its end: 2 s of them.
    const pid_t pid = StartIntro({"--headless", "--until", "2s", "--quiet", "--record",
                                  pipe.string(), "--record", (folder / "file.gif").string()});
    ASSERT_GT(pid, 0);
    pollfd ready{.fd = reader, .events = POLLIN};
    ASSERT_EQ(poll(&ready, 1, 60'000), 1) << "the GIF's end never came";
    ASSERT_EQ(kill(pid, signal), 0);
    const bool ended = headless_run::EndsWithin(pid, std::chrono::seconds(20));
    const Outcome outcome = WaitForIntro(pid);
    close(reader);
    ASSERT_TRUE(ended) << "the signal did not end the writing into the pipe";
    EXPECT_EQ(outcome.status, 128 + signal);
    EXPECT_EQ(outcome.error_output,
              std::string("intro: stopped by SIG") + (signal == SIGTERM ? "TERM" : "HUP") +
                  "\nintro: cannot write \"" + pipe.string() +
                  "\": the run was stopped while it was written; it is left cut short, as it was "
                  "written in place\n");
    fs::remove(pipe);
    EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
  }
}

// Outputs that name one file, however the user spells them, are refused before
// the run, and leave what is there as it was.
TEST_F(HeadlessRunTest, RefusesTwoOutputsNamingOneFile) {
  const fs::path frames = folder_ / "frames";
  fs::create_directory(frames);
  std::ofstream(folder_ / "a.gif") << "kept";
  fs::create_symlink("a.gif", folder_ / "link.gif");
  fs::create_hard_link(folder_ / "a.gif", folder_ / "hard.gif");
  fs::create_symlink("frames", folder_ / "frames_link");
  const std::string a = (folder_ / "a.gif").string();
  const std::string link = (folder_ / "link.gif").string();
  const std::string hard = (folder_ / "hard.gif").string();
  const std::string dotted = (folder_ / "." / "frames" / ".." / "a.gif").string();
  const std::string frame_file = (folder_ / "frames_link" / "000005.png").string();
  const std::string frames_text = frames.string();
  // A frames folder not made yet, named with a trailing slash.
  const std::string new_frames = (folder_ / "new_frames").string() + "/";
  const std::string new_frame = new_frames + "000005.png";
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--record", a, "--record", link},
       "intro: --record \"" + a + "\" and --record \"" + link +
           "\" name the same file; give each its own"},
      {{"--record", hard, "--trace", a},
       "intro: --trace \"" + a + "\" and --record \"" + hard +
           "\" name the same file; give each its own"},
      {{"--record", a, "--record", dotted},
       "intro: --record \"" + a + "\" and --record \"" + dotted +
           "\" name the same file; give each its own"},
      {{"--frames", frames_text, "--record", frame_file},
       "intro: --record \"" + frame_file + "\" is a frame's file of --frames \"" + frames_text +
           "\", which the frames would replace; give it another name"},
      {{"--frames", frames_text, "--trace", frames_text},
       "intro: --trace \"" + frames_text + "\" and --frames \"" + frames_text +
           "\" name the same file; give each its own"},
      {{"--frames", new_frames, "--trace", new_frame},
       "intro: --trace \"" + new_frame + "\" is a frame's file of --frames \"" + new_frames +
           "\", which the frames would replace; give it another name"},
      {{"--frames", new_frames, "--record", new_frame},
       "intro: --record \"" + new_frame + "\" is a frame's file of --frames \"" + new_frames +
           "\", which the frames would replace; give it another name"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--until", "1s"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome outcome = RunIntro(arguments);
    EXPECT_EQ(outcome.status, 2) << c.line;
    EXPECT_EQ(outcome.error_output, c.line + "\n");
    EXPECT_EQ(ReadFile(folder_ / "a.gif"), "kept");
    EXPECT_TRUE(fs::is_empty(frames));
    EXPECT_FALSE(fs::exists(new_frames));
  }
  // /dev/null takes any number of outputs.
  const Outcome sinks = RunIntro({"--headless", "--until", "1s", "--trace", "/dev/null", "--record",
                                  "/dev/null", "--record-format", "gif"});
  EXPECT_EQ(sinks.status, 0) << sinks.error_output;
}

bool IsPng(const fs::path& path) {
  return ReadFile(path).starts_with("\x89PNG\r\n\x1a\n");
}

// A recording replaces a file as it is: its mode and owner kept, a link
// followed to its target, a link to a pipe written into, a long name kept
// whole. The link to standard output is the program's own descriptor, so that
// nothing it does to the link can reach the machine's /dev.
TEST_F(HeadlessRunTest, ARecordingTakesThePlaceOfTheFileItNames) {
  const fs::path private_png = folder_ / "private.png";
  std::ofstream(private_png) << "old";
  fs::permissions(private_png, fs::perms::owner_read | fs::perms::owner_write);
  // As root, the file of another user stays that user's.
  const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
  ASSERT_EQ(chown(private_png.c_str(), owner, static_cast<gid_t>(-1)), 0);
  fs::create_symlink("target.png", folder_ / "link.png");
  const fs::path long_png = folder_ / (std::string(250, 'n') + ".png");
  const fs::path to_stdout = folder_ / "out.gif";
  fs::create_symlink("/proc/self/fd/1", to_stdout);
  const std::vector<std::string> still = {"--headless", "--until", "0.1s", "--record"};

  for (const fs::path& path : {private_png, folder_ / "link.png", long_png}) {
    std::vector<std::string> arguments = still;
    arguments.push_back(path.string());
    const Outcome outcome = RunIntro(arguments);
    EXPECT_EQ(outcome.status, 0) << path << outcome.error_output;
  }
  EXPECT_TRUE(IsPng(private_png));
  EXPECT_EQ(fs::status(private_png).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  struct stat status {};
  ASSERT_EQ(stat(private_png.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.png"));
  EXPECT_TRUE(IsPng(folder_ / "target.png"));
  EXPECT_TRUE(IsPng(long_png));

  // A link to standard output, into a file and into a pipe.
  const fs::path piped = folder_ / "piped.gif";
  const fs::path redirected = folder_ / "redirected.gif";
  for (const std::string& output :
       {"| cat >" + ShellQuoted(piped.string()), ">" + ShellQuoted(redirected.string())}) {
    const Outcome outcome =
        RunIntro({"--headless", "--until", "0.5s", "--record", to_stdout.string()}, output);
    EXPECT_EQ(outcome.status, 0) << output << outcome.error_output;
  }
  EXPECT_TRUE(ReadFile(piped).starts_with("GIF89a"));
  EXPECT_TRUE(ReadFile(redirected).starts_with("GIF89a"));
  EXPECT_EQ(ReadFile(piped), ReadFile(redirected));
  EXPECT_TRUE(fs::is_symlink(to_stdout));
}

// Permissions that bind the user: a folder that takes no new file is found
// before the run, and a file the user may write in it is written in place.
TEST_F(HeadlessRunTest, AFolderThatTakesNoFileIsFoundBeforeTheRun) {
  // As root the program runs as user 65534, who must be able to reach its copy
  // and its libraries: a set-up that failed in a root file system only root may
  // enter.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  RunACopyOfTheProgram();
  const Outcome reachable = RunIntro({"--version"}, ">/dev/null", "", true);
  ASSERT_EQ(reachable.status, 0) << "user 65534 cannot run the program here: "
                                 << reachable.error_output;
  const fs::path closed = folder_ / "closed";
  fs::create_directory(closed);
  fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  if (geteuid() != 0) fs::permissions(closed, fs::perms::owner_write, fs::perm_options::remove);
  const fs::path open_file = closed / "open.png";
  std::ofstream(open_file) << "old";
  fs::permissions(open_file, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                fs::perms::others_exec));
  const fs::path trace_path = closed / "run.trace";

  const Outcome frames = RunIntro(
      {"--headless", "--until", "1s", "--frames", closed.string(), "--record", open_file.string()},
      ">/dev/null", "", true);
  EXPECT_EQ(frames.status, 1);
  EXPECT_EQ(frames.error_output, "intro: cannot write into the frames folder \"" + closed.string() +
                                     "\": Permission denied\n");
  EXPECT_EQ(ReadFile(open_file), "old");

  const Outcome in_place = RunIntro(
      {"--headless", "--until", "0.1s", "--record", open_file.string()}, ">/dev/null", "", true);
  EXPECT_EQ(in_place.status, 0) << in_place.error_output;
  EXPECT_TRUE(IsPng(open_file));
  for (const auto& entry : fs::directory_iterator(closed)) {
    EXPECT_EQ(entry.path(), open_file);
  }
  fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
}

// The program's standard error on a terminal of `columns` with TERM as
// `term` (unset for nullptr): all it wrote, and the exit status.
Outcome RunOnTerminal(const std::vector<std::string>& arguments, int columns, const char* term) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  Outcome outcome;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return outcome;
  std::vector<std::string> words = {INTRO_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("TERM=")) environment.emplace_back(*variable);
  }
  if (term != nullptr) environment.push_back(std::string("TERM=") + term);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addclose(&actions, slave);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, INTRO_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  if (error != 0) {
    close(master);
    return outcome;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // EIO once the program has closed the terminal
    outcome.error_output.append(buffer, static_cast<std::size_t>(count));
  }
  close(master);
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
    outcome.status = WEXITSTATUS(wait_status);
  }
  return outcome;
}

// The progress line on a terminal: one line redrawn in place, never longer
// than the terminal is wide, with escapes only where TERM has them.
TEST_F(HeadlessRunTest, TheProgressLineFitsTheTerminal) {
  const struct {
    int columns;
    const char* term;
  } cases[] = {{40, "xterm"}, {35, "xterm"}, {200, "xterm"}, {80, "dumb"}, {80, nullptr}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.columns) + " " + (c.term ? c.term : "(no TERM)");
    // Long enough in real time for the line to show a few times.
    const Outcome outcome = RunOnTerminal(
        {"--headless", "--until", "25s", "--record", (folder_ / "slow.apng").string()}, c.columns,
        c.term);
    ASSERT_EQ(outcome.status, 0) << name << outcome.error_output;
    const std::string& text = outcome.error_output;
    EXPECT_EQ(text.find('\n'), std::string::npos) << name;
    const bool escapes = c.term != nullptr && std::string(c.term) != "dumb";
    EXPECT_EQ(text.find("\033[K") != std::string::npos, escapes) << name;
    if (!escapes) {
      EXPECT_EQ(text.find('\033'), std::string::npos) << name;
    }
    std::vector<std::string> drawn;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line, '\r')) {
      if (escapes && line.ends_with("\033[K")) line.resize(line.size() - 3);
      if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) drawn.push_back(line);
    }
    ASSERT_GE(drawn.size(), 2u) << name << text;
    // Whole fields only: a cut never ends inside a number. Without escapes,
    // spaces after the text erase the longer line before.
    const std::regex progress_form(
        "^[0-9][0-9.hms]* of 25\\.0s \\([0-9]+%\\), [0-9]+ frames"
        "(, [0-9.]+x real time(, [0-9][0-9.hms]* left)?)? *$");
    for (const std::string& shown : drawn) {
      EXPECT_LT(shown.size(), static_cast<std::size_t>(c.columns)) << name << shown;
      EXPECT_TRUE(std::regex_search(shown, progress_form)) << name << shown;
    }
    // Wide enough, the whole line shows; at 40 columns it is cut.
    EXPECT_EQ(drawn.back().ends_with(" left"), c.columns >= 80) << name << drawn.back();
    // The line is erased at the end: the last thing written returns to its start.
    EXPECT_EQ(text.back(), escapes ? 'K' : '\r') << name;
  }
  // A terminal cannot take an .mp4, which goes back in its file at the end.
  const Outcome video = RunOnTerminal(
      {"--headless", "--until", "1s", "--record", "/dev/stderr", "--record-format", "mp4"}, 80,
      "xterm");
  EXPECT_EQ(video.status, 2);
  EXPECT_EQ(video.error_output,
            "intro: --record \"/dev/stderr\": .mp4 goes back in its file at the end, so it "
            "cannot go into a pipe or a terminal; record it into a file\r\n");
}

}  // namespace
