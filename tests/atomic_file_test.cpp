#include "linux_host/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file in a folder that takes no new one, written in place by user 65534
// (the test's own user when it is not root), its recording held in a folder
// of the test's own.
class InPlaceFileTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    constexpr auto kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder_, kOpen);
    closed_ = folder_ / "closed";
    held_ = folder_ / "held";
    fs::create_directory(closed_);
    fs::permissions(closed_, kOpen);
    if (geteuid() != 0) fs::permissions(closed_, fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(held_);
    fs::permissions(held_, fs::perms::all);
  }
  void TearDown() override {
    fs::permissions(closed_, fs::perms::owner_write, fs::perm_options::add);
    TempFolderTest::TearDown();
  }

  fs::path Own(const std::string& contents) const {
    const fs::path path = closed_ / "own.gif";
    std::ofstream(path, std::ios::binary) << contents;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read |
                              fs::perms::others_write);
    return path;
  }

  // In a child process, as the user: `contents` recorded into `path` and put
  // in place under a file-size limit of `limit` bytes (none for 0). The
  // child's status: 0 when Commit gave `reason` (nothing for success).
  int RecordInPlace(const fs::path& path, const std::string& contents, rlim_t limit,
                    const std::string& reason) const {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
      setenv("TMPDIR", held_.c_str(), 1);
      int status = 0;
      {
        host::AtomicFile file(path.string());
        if (file.Create() || !file.in_place()) _exit(11);
        std::ofstream(file.write_path(), std::ios::binary) << contents;
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size{.rlim_cur = limit, .rlim_max = limit};
        if (limit != 0 && setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(12);
        const std::optional<std::string> error = file.Commit();
        if (error.value_or("") != reason) status = 13;
        if (file.cut_short()) status = 14;
      }
      _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  fs::path closed_;
  fs::path held_;
};

// The room for the whole recording is found before the file is written over:
// a file-size limit leaves it as it was.
TEST_F(InPlaceFileTest, AFileTooLargeForTheLimitLeavesTheOldOne) {
  const fs::path own = Own("the user's own file");
  EXPECT_EQ(RecordInPlace(own, std::string(8192, 'n'), 4096, "File too large"), 0);
  EXPECT_EQ(ReadFile(own), "the user's own file");
  EXPECT_TRUE(fs::is_empty(held_));
}

// Written over in place, the same file, cut to the recording's length.
TEST_F(InPlaceFileTest, AShorterRecordingReplacesAllOfALongerFile) {
  const fs::path own = Own(std::string(5000, 'o'));
  struct stat before {};
  ASSERT_EQ(stat(own.c_str(), &before), 0);
  EXPECT_EQ(RecordInPlace(own, "new", 0, ""), 0);
  EXPECT_EQ(ReadFile(own), "new");
  struct stat after {};
  ASSERT_EQ(stat(own.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(fs::is_empty(held_));
}

}  // namespace
