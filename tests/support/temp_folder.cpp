#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <string>

namespace test_support {

void TempFolderTest::SetUp() {
  // Named after the test, and unique, since other builds may run the same test at once.
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test.test_suite_name()) + "." + test.name();
  std::replace(name.begin(), name.end(), '/', '_');
  std::string pattern = (std::filesystem::path(testing::TempDir()) / (name + ".XXXXXX")).string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a folder like " << pattern;
  folder_ = pattern;
}

void TempFolderTest::TearDown() {
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

}  // namespace test_support
