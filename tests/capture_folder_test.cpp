#include "linux_host/window/capture_folder.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace host {
namespace {

namespace fs = std::filesystem;

class CaptureFolderTest : public testing::Test {
 protected:
  CaptureFolderTest() {
    fs::create_directories(home_ / "Pictures");
    fs::create_directories(elsewhere_);
  }
  ~CaptureFolderTest() override { fs::remove_all(root_); }

  static fs::path MakeRoot() {
    std::string name = (fs::temp_directory_path() / "capture_folder_test.XXXXXX").string();
    return mkdtemp(name.data()) != nullptr ? fs::path(name) : fs::path();
  }

  const fs::path root_ = MakeRoot();
  const fs::path home_ = root_ / "home";
  const fs::path elsewhere_ = root_ / "work";
};

TEST_F(CaptureFolderTest, TheHomeFolderGivesWayToThePicturesFolder) {
  const fs::path pictures = home_ / "Pictures";
  const fs::path missing = home_ / "Bilder";
  struct Case {
    fs::path current;
    std::optional<fs::path> home;
    std::optional<fs::path> pictures;
    fs::path chosen;
  };
  const Case cases[] = {
      {home_, home_, pictures, pictures},         // started from the menu
      {home_ / ".", home_, pictures, pictures},   // the same folder, spelt otherwise
      {elsewhere_, home_, pictures, elsewhere_},  // started in a folder of the user's
      {home_, home_, std::nullopt, home_},        // no pictures folder: home, as before
      {home_, home_, missing, home_},             // a pictures folder that is not there
      {elsewhere_, std::nullopt, pictures, elsewhere_},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCaptureFolder(c.current, c.home, c.pictures), c.chosen) << c.current;
  }
}

TEST_F(CaptureFolderTest, AFolderThatCannotBeWrittenGivesWayToo) {
  // A folder that is not there cannot be written, whoever runs the test.
  const fs::path gone = root_ / "gone";
  EXPECT_EQ(ChooseCaptureFolder(gone, home_, home_ / "Pictures"), home_ / "Pictures");
}

// Root may write into any folder, so the choice is made in a child that runs as
// user 65534 when the test runs as root.
TEST_F(CaptureFolderTest, APicturesFolderThatCannotBeWrittenIsPassedBy) {
  const fs::path pictures = home_ / "Pictures";
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    _exit(ChooseCaptureFolder(home_, home_, pictures) == home_ ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not become user 65534";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only pictures folder was chosen";
}

}  // namespace
}  // namespace host
