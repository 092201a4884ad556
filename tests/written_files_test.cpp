// The files a headless run writes, as the user meets them: a file written in
// place keeps what it held when the run fails or makes nothing, a refused run
// leaves every file as it was, a FIFO without a reader waits only until a
// signal, and the program's own descriptors take what is written as they are.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/headless_run.h"

namespace {

namespace fs = std::filesystem;

using headless_run::HeadlessRunTest;
using headless_run::Outcome;
using headless_run::ReadFile;

constexpr auto kOpenPermissions = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;

// User 65534 in a folder that takes no new file, with files there the user may
// write, each holding "old".
class InPlaceTest : public HeadlessRunTest {
 protected:
  void SetUp() override {
    HeadlessRunTest::SetUp();
    closed_ = folder_ / "closed";
    fs::permissions(folder_, kOpenPermissions);
    RunACopyOfTheProgram();
    fs::create_directory(closed_);
    fs::permissions(closed_, kOpenPermissions);
    if (geteuid() != 0) fs::permissions(closed_, fs::perms::owner_write, fs::perm_options::remove);
  }
  void TearDown() override {
    fs::permissions(closed_, fs::perms::owner_write, fs::perm_options::add);
    HeadlessRunTest::TearDown();
  }

  fs::path Own(const std::string& name) const {
    const fs::path path = closed_ / name;
    std::ofstream(path) << "old";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read |
                              fs::perms::others_write);
    return path;
  }

  // The user must be able to reach the program's copy and its libraries, which
  // a root file system only root may enter does not allow: a set-up that failed.
  testing::AssertionResult UserRunsTheProgram() const {
    const Outcome reachable = RunIntro({"--version"}, ">/dev/null", "", true);
    if (reachable.status == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "user 65534 cannot run the program here: " << reachable.error_output;
  }

  // Set up with the test's own folder, which the base's SetUp makes.
  fs::path closed_;
};

std::string CannotWrite(const fs::path& path, const std::string& reason) {
  return "intro: cannot write \"" + path.string() + "\": " + reason + "\n";
}

TEST_F(InPlaceTest, ARunThatFailsOrMakesNothingLeavesTheFileAsItWas) {
  ASSERT_TRUE(UserRunsTheProgram());
  const std::string nothing = "the run ended before the recording's start; nothing was written";
  const std::vector<std::string> no_key_before_it = {"--key", "1s:space", "--record-from", "10s"};
  const struct {
    const char* name;
    std::string own;  // the file written in place
    std::vector<std::string> arguments;
    std::string before;
    std::string line;
  } cases[] = {
      {"another recording cannot be made",
       "own.gif",
       {"--until", "1s", "--record", (closed_ / "new.apng").string()},
       "",
       CannotWrite(closed_ / "new.apng", "Permission denied")},
      {"nothing recorded in a .gif", "own.gif", no_key_before_it, "",
       CannotWrite(closed_ / "own.gif", nothing)},
      {"nothing recorded in an .apng", "own.apng", no_key_before_it, "",
       CannotWrite(closed_ / "own.apng", nothing)},
      {"nothing recorded in an .mp4", "own.mp4", no_key_before_it, "",
       CannotWrite(closed_ / "own.mp4", nothing)},
      {"nothing recorded in a .webm", "own.webm", no_key_before_it, "",
       CannotWrite(closed_ / "own.webm", nothing)},
      {"over the file-size limit",
       "own.gif",
       {"--until", "8s"},
       "trap '' XFSZ; ulimit -f 8; ",
       CannotWrite(closed_ / "own.gif", "File too large")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path own = Own(c.own);
    std::vector<std::string> arguments = {"--headless", "--quiet", "--record", own.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome outcome = RunIntro(arguments, ">/dev/null", c.before, true);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error_output, c.line);
    EXPECT_EQ(ReadFile(own), "old");
    EXPECT_TRUE(fs::is_empty(HeldFolder()));
  }
}

// SIGTERM while the recording is made drops it, as in a folder that takes new
// files: the file written in place is not touched.
TEST_F(InPlaceTest, ARunStoppedBySigtermLeavesTheFileAsItWas) {
  ASSERT_TRUE(UserRunsTheProgram());
  const fs::path own = Own("own.gif");
  std::vector<std::string> before;
  if (geteuid() == 0) before = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const pid_t pid =
      StartIntro({"--headless", "--until", "1h", "--quiet", "--record", own.string()}, before);
  ASSERT_GT(pid, 0);
  // Until the held recording has its first frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto recording = [this] {
    for (const auto& entry : fs::directory_iterator(HeldFolder())) {
      if (entry.file_size() > 0) return true;
    }
    return false;
  };
  while (!recording() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const Outcome outcome = WaitForIntro(pid);
  EXPECT_EQ(outcome.status, 128 + SIGTERM);
  EXPECT_EQ(outcome.error_output, "intro: stopped by SIGTERM\n");
  EXPECT_EQ(ReadFile(own), "old");
  EXPECT_TRUE(fs::is_empty(HeldFolder()));
}

// A run refused before it starts (a recording that cannot be made, a frames
// folder that cannot be used) creates no trace, empties none, and leaves the
// frames of an earlier run.
TEST_F(HeadlessRunTest, ARefusedRunCreatesEmptiesAndRemovesNothing) {
  fs::create_directory(folder_ / "taken.gif");
  std::ofstream(folder_ / "plain") << "a file";
  const fs::path frames = folder_ / "frames";
  fs::create_directories(frames / "000003.png");
  std::ofstream(frames / "000001.png") << "earlier";
  // A copy of the program with no video module beside it.
  fs::create_directory(folder_ / "alone");
  fs::copy_file(INTRO_PROGRAM, folder_ / "alone" / "intro");
  const std::string missing = (folder_ / "missing" / "x.gif").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;  // empty: one line of the module's own words
    bool alone = false;
  } cases[] = {
      {"a folder that does not exist",
       {"--record", missing},
       CannotWrite(missing,
                   "the folder \"" + (folder_ / "missing").string() + "\" does not exist")},
      {"a folder where the recording goes",
       {"--record", (folder_ / "taken.gif").string()},
       CannotWrite(folder_ / "taken.gif", "it is a folder")},
      {"no video module", {"--record", (folder_ / "x.mp4").string()}, "", true},
      {"a frames folder that is a file",
       {"--frames", (folder_ / "plain" / "frames").string()},
       "intro: cannot create the frames folder \"" + (folder_ / "plain" / "frames").string() +
           "\": Not a directory\n"},
      {"a folder where a frame goes",
       {"--frames", frames.string()},
       "intro: --frames: \"" + (frames / "000003.png").string() +
           "\" is not a file, and a frame goes there\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    program_ = c.alone ? (folder_ / "alone" / "intro").string() : INTRO_PROGRAM;
    for (const bool earlier_trace : {true, false}) {
      const fs::path trace_path = folder_ / "run.trace";
      fs::remove(trace_path);
      if (earlier_trace) std::ofstream(trace_path) << "earlier";
      std::vector<std::string> arguments = {"--headless", "--until", "1s", "--trace",
                                            trace_path.string()};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      const Outcome outcome = RunIntro(arguments);
      EXPECT_EQ(outcome.status, 1);
      if (c.line.empty()) {
        EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
            << outcome.error_output;
      } else {
        EXPECT_EQ(outcome.error_output, c.line);
      }
      if (earlier_trace) {
        EXPECT_EQ(ReadFile(trace_path), "earlier");
      } else {
        EXPECT_FALSE(fs::exists(trace_path));
      }
      EXPECT_EQ(ReadFile(frames / "000001.png"), "earlier");
      EXPECT_FALSE(fs::exists(folder_ / "plain" / "frames"));
    }
  }
}

// The kernel's name for where the process's main thread waits.
std::string WaitingIn(pid_t pid) {
  return ReadFile("/proc/" + std::to_string(pid) + "/wchan");
}

// A FIFO no one reads: the trace, opened before the run, and a recording,
// written at its end. The program waits for a reader, and each of the signals
// that end a run ends the wait, with its status and one line.
TEST_F(HeadlessRunTest, AFifoWithNoReaderWaitsOnlyUntilASignal) {
  const struct {
    const char* option;
    const char* name;
  } outputs[] = {{"--trace", "trace.fifo"}, {"--record", "fifo.apng"}};
  const struct {
    int number;
    const char* name;
  } signals[] = {{SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}};
  for (const auto& output : outputs) {
    for (const auto& signal : signals) {
      SCOPED_TRACE(std::string(output.option) + " SIG" + signal.name);
      const fs::path fifo = folder_ / output.name;
      fs::remove(fifo);
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      const pid_t pid =
          StartIntro({"--headless", "--until", "0.5s", "--quiet", output.option, fifo.string()});
      ASSERT_GT(pid, 0);
      // Until it waits: taking the signals before the run, sleeping between
      // tries after it.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      std::string waiting;
      while (std::chrono::steady_clock::now() < deadline) {
        waiting = WaitingIn(pid);
        if (waiting == "do_sigtimedwait" || waiting == "hrtimer_nanosleep") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(waiting == "do_sigtimedwait" || waiting == "hrtimer_nanosleep") << waiting;
      ASSERT_EQ(kill(pid, signal.number), 0);
      ASSERT_TRUE(headless_run::EndsWithin(pid, std::chrono::seconds(20)))
          << "the signal did not end the wait";
      const Outcome outcome = WaitForIntro(pid);
      EXPECT_EQ(outcome.status, 128 + signal.number);
      EXPECT_EQ(outcome.error_output, std::string("intro: stopped by SIG") + signal.name + "\n");
      EXPECT_TRUE(fs::is_empty(HeldFolder()));
    }
  }
}

// A trace into a pipe whose reader has stopped reading holds the run up only
// until SIGTERM, which ends it with its status, its line and the trace's.
TEST_F(HeadlessRunTest, ATraceThatNoOneReadsEndsOnASignal) {
  const fs::path fifo = folder_ / "trace.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  const pid_t pid =
      StartIntro({"--headless", "--until", "10s", "--quiet", "--trace", fifo.string()});
  ASSERT_GT(pid, 0);
  // Once the trace has begun, no more of it is read.
  pollfd ready{.fd = reader, .events = POLLIN, .revents = 0};
  ASSERT_EQ(poll(&ready, 1, 60'000), 1) << "the trace never began";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const bool ended = headless_run::EndsWithin(pid, std::chrono::seconds(20));
  const Outcome outcome = WaitForIntro(pid);
  close(reader);
  ASSERT_TRUE(ended) << "the signal did not end the writing into the pipe";
  EXPECT_EQ(outcome.status, 128 + SIGTERM);
  EXPECT_EQ(outcome.error_output,
            "intro: stopped by SIGTERM\nintro: cannot write the trace file \"" + fifo.string() +
                "\": the run was stopped while no one read it; it is left "
                "cut short\n");
}

// All the program wrote into `arguments`' standard output, a socket as a
// service manager gives it, and its exit status.
struct SocketOutcome {
  int status = -1;
  std::string written;
};
SocketOutcome RunIntoASocket(const std::vector<std::string>& arguments, const fs::path& held) {
  SocketOutcome outcome;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return outcome;
  std::vector<std::string> words = {INTRO_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<std::string> variables = headless_run::EnvironmentHoldingIn(held);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, INTRO_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error == 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t count = read(ends[0], buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      outcome.written.append(buffer, static_cast<std::size_t>(count));
    }
    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
      outcome.status = WEXITSTATUS(wait_status);
    }
  }
  close(ends[0]);
  return outcome;
}

// The program's standard output, a socket that cannot be opened again by its
// name, takes a recording and a trace however it is named.
TEST_F(HeadlessRunTest, AStandardOutputThatIsASocketIsWrittenAsItIs) {
  const fs::path file = folder_ / "run.gif";
  ASSERT_EQ(RunIntro({"--headless", "--until", "0.5s", "--record", file.string()}).status, 0);
  fs::create_symlink("/proc/self/fd/1", folder_ / "stdout_link");
  for (const std::string& name : {std::string("/dev/stdout"), std::string("/proc/self/fd/1"),
                                  (folder_ / "stdout_link").string()}) {
    SCOPED_TRACE(name);
    const SocketOutcome recorded = RunIntoASocket(
        {"--headless", "--until", "0.5s", "--record", name, "--record-format", "gif"},
        HeldFolder());
    EXPECT_EQ(recorded.status, 0);
    const std::string expected = ReadFile(file);
    EXPECT_TRUE(recorded.written == expected)
        << recorded.written.size() << " bytes, not the " << expected.size() << " of the file";
    const SocketOutcome traced =
        RunIntoASocket({"--headless", "--until", "0.5s", "--trace", name}, HeldFolder());
    EXPECT_EQ(traced.status, 0);
    EXPECT_TRUE(traced.written.starts_with("0 ")) << traced.written.substr(0, 40);
    EXPECT_TRUE(traced.written.ends_with(" until\n"));
  }
  EXPECT_TRUE(fs::is_symlink(folder_ / "stdout_link"));
}

// "-", which many programs take for the standard output, is refused before the
// run rather than made into a file of that name.
TEST_F(HeadlessRunTest, ADashIsRefusedForAFile) {
  const std::vector<std::string> cases[] = {
      {"--trace", "-"}, {"--frames", "-"}, {"--record", "-", "--record-format", "gif"}};
  for (const std::vector<std::string>& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--until", "1s"};
    arguments.insert(arguments.end(), c.begin(), c.end());
    const Outcome outcome = RunIntro(arguments, ">/dev/null",
                                     "cd " + headless_run::ShellQuoted(folder_.string()) + " && ");
    EXPECT_EQ(outcome.status, 2) << c.front();
    EXPECT_EQ(outcome.error_output, "intro: " + c.front() +
                                        " \"-\": \"-\" names no standard output here; give "
                                        "/dev/stdout for that, or ./- for a file named \"-\"\n");
    EXPECT_FALSE(fs::exists(folder_ / "-")) << c.front();
  }
}

}  // namespace
