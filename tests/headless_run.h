// The built `intro` program run headless as a user runs it, for the tests of
// what it does around the intro: its status, its messages and its files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/trace_capture.h"

namespace headless_run {

namespace fs = std::filesystem;

using test_support::TraceLine;

struct Outcome {
  int status = -1;
  std::string error_output;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Waits up to `time` for `pid` to end, leaving it to be waited for; false,
// with it killed, when it does not.
inline bool EndsWithin(pid_t pid, std::chrono::seconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  return false;
}

// The program's environment with $TMPDIR set to `held`, where the program holds
// what it writes in place until a run's end.
inline std::vector<std::string> EnvironmentHoldingIn(const fs::path& held) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("TMPDIR=")) variables.emplace_back(*variable);
  }
  variables.push_back("TMPDIR=" + held.string());
  return variables;
}

// Every run holds its files in the test's own folder, so that nothing of it,
// even a run killed or gone wrong, is left outside.
class HeadlessRunTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directory(HeldFolder());
    // User 65534's runs too.
    fs::permissions(HeldFolder(), fs::perms::all);
  }

  fs::path HeldFolder() const { return folder_ / "held"; }

  // The program and the video module beside it, copied into the test's own
  // folder and run from there, so that user 65534 reaches them wherever the
  // build lies (a checkout in a home folder that only its owner may enter).
  void RunACopyOfTheProgram() {
    const fs::path copies = folder_ / "bin";
    fs::create_directory(copies);
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(program_).parent_path())) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), copies / entry.path().filename());
    }
    fs::permissions(copies, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    program_ = (copies / fs::path(program_).filename()).string();
  }

  // Runs the program through the shell, its output to `output` (a redirection
  // or a pipe), its errors to a file.
  // `before`: shell commands before it, such as a limit. `unprivileged`: as a
  // user whom permissions bind, also when the test runs as root.
  Outcome RunIntro(const std::vector<std::string>& arguments,
                   const std::string& output = ">/dev/null", const std::string& before = "",
                   bool unprivileged = false) const {
    std::string command = ShellQuoted(program_);
    if (unprivileged && geteuid() == 0) {
      command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    }
    command = before + command;
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    command += " 2>" + ShellQuoted(ErrorsPath().string()) + " " + output;
    // The program's own status, also when its output goes into a pipe.
    const std::string script = "export TMPDIR=" + ShellQuoted(HeldFolder().string()) + "; " +
                               command + "; exit ${PIPESTATUS[0]}";
    const int wait_status = std::system(("bash -c " + ShellQuoted(script)).c_str());
    Outcome outcome;
    if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
    outcome.error_output = ReadFile(ErrorsPath());
    return outcome;
  }

  // Starts the program with its errors to a file; its process id. `before`: a
  // command that runs it, such as env or setpriv with their arguments.
  pid_t StartIntro(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& before = {}) const {
    std::vector<std::string> words = before;
    words.push_back(program_);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, ErrorsPath().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> variables = EnvironmentHoldingIn(HeldFolder());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawnp(&pid, words.front().c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
  }

  Outcome WaitForIntro(pid_t pid) const {
    int wait_status = 0;
    Outcome outcome;
    if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
      outcome.status = WEXITSTATUS(wait_status);
    }
    outcome.error_output = ReadFile(ErrorsPath());
    return outcome;
  }

  fs::path ErrorsPath() const { return folder_ / "stderr.txt"; }

  // The program run; a test may run a copy of it.
  std::string program_ = INTRO_PROGRAM;

  std::vector<TraceLine> ReadTrace(const fs::path& path) const {
    return test_support::ParseTrace(ReadFile(path));
  }
};

}  // namespace headless_run
