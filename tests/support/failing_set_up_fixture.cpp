// A suite whose shared set-up fails: its test must be told as failed, and the
// run must print nothing CTest would take for a skip.
#include <gtest/gtest.h>

namespace {

class FailingSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FAIL() << "the shared set-up fails, as planned"; }
};

TEST_F(FailingSetUp, NeverRuns) {
  ADD_FAILURE() << "ran after its suite's set-up failed";
}

}  // namespace
