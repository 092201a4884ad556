// The main of every GoogleTest program here. CTest counts a test as skipped
// when its output holds GoogleTest's "[  SKIPPED ]", whatever its exit status;
// GoogleTest prints that also for the tests a failed shared set-up
// (SetUpTestSuite) skips. So a run that failed prints no such line: each test
// its suite's set-up skipped is told as failed, and the summary names the
// failures alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Stands in for GoogleTest's own printer, which it owns, and hands events on to it; OnTestEnd and
// OnTestIterationEnd alone may print lines of their own instead. An event not overridden here ends
// in EmptyTestEventListener's empty body and never reaches the printer.
class FailuresNeverSkipped final : public ::testing::EmptyTestEventListener {
 public:
  explicit FailuresNeverSkipped(::testing::TestEventListener* printer) : printer_(printer) {}

  void OnTestProgramStart(const ::testing::UnitTest& run) override {
    printer_->OnTestProgramStart(run);
  }
  void OnTestIterationStart(const ::testing::UnitTest& run, int iteration) override {
    printer_->OnTestIterationStart(run, iteration);
  }
  void OnEnvironmentsSetUpStart(const ::testing::UnitTest& run) override {
    printer_->OnEnvironmentsSetUpStart(run);
  }
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& run) override {
    printer_->OnEnvironmentsSetUpEnd(run);
  }
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
    printer_->OnTestSuiteStart(suite);
  }
  void OnTestStart(const ::testing::TestInfo& test) override { printer_->OnTestStart(test); }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    printer_->OnTestPartResult(result);
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    // A test that skips itself in a suite whose set-up passed still goes to the printer and keeps
    // its skip line. The suite's tear-down has not run yet at this point, so a failure recorded on
    // the suite comes from before it. The result itself stays "skipped", which is why
    // skipped_test_count() below still counts the test.
    if (test.result()->Skipped() && SetUpFailed(test)) {
      std::printf("[  FAILED  ] %s.%s: its suite's shared set-up failed\n", test.test_suite_name(),
                  test.name());
      return;
    }
    printer_->OnTestEnd(test);
  }
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
    printer_->OnTestSuiteEnd(suite);
  }
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest& run) override {
    printer_->OnEnvironmentsTearDownStart(run);
  }
  void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& run) override {
    printer_->OnEnvironmentsTearDownEnd(run);
  }
  void OnTestIterationEnd(const ::testing::UnitTest& run, int iteration) override {
    // The printer's summary lists skipped tests with the tag CTest looks for, so it is replaced
    // when a run both failed and skipped something.
    if (run.Passed() || run.skipped_test_count() == 0) {
      printer_->OnTestIterationEnd(run, iteration);
      return;
    }
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
      const ::testing::TestSuite& suite = *run.GetTestSuite(i);
      if (suite.ad_hoc_test_result().Failed()) {
        std::printf("[  FAILED  ] %s: its shared set-up or tear-down failed\n", suite.name());
      }
      for (int j = 0; j < suite.total_test_count(); ++j) {
        const ::testing::TestInfo& test = *suite.GetTestInfo(j);
        // Tests skipped by a failed set-up are not Failed(): for FailingSetUp.NeverRuns the
        // summary holds the suite's line alone.
        if (test.result()->Failed()) {
          std::printf("[  FAILED  ] %s.%s\n", suite.name(), test.name());
        }
      }
    }
    std::fflush(stdout);
  }
  void OnTestProgramEnd(const ::testing::UnitTest& run) override {
    printer_->OnTestProgramEnd(run);
  }

 private:
  static bool SetUpFailed(const ::testing::TestInfo& test) {
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
      const ::testing::TestSuite& suite = *run.GetTestSuite(i);
      // TestInfo gives its suite's name as a C string; the string_view makes this compare
      // characters, not addresses.
      if (suite.name() == std::string_view(test.test_suite_name())) {
        return suite.ad_hoc_test_result().Failed();
      }
    }
    return false;
  }

  std::unique_ptr<::testing::TestEventListener> printer_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  // Release gives up the list's ownership, so the printer is neither called twice nor deleted
  // twice; Append then owns the wrapper. This follows InitGoogleTest because flags such as
  // --gtest_brief exchange the default printer there.
  listeners.Append(new FailuresNeverSkipped(listeners.Release(listeners.default_result_printer())));
  return RUN_ALL_TESTS();
}
