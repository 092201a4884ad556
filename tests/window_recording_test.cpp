// The window's recording thread: what it is handed, picture by picture, makes
// the same file as the recorder on the intro's own thread; an encoder that falls
// behind gets its recording dropped while the intro goes on.
#include "linux_host/window/window_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "linux_host/recording/recording_format.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

class WindowRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::path(::testing::TempDir()) /
                 ("window_recording_test_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  fs::path directory_;
};

// The whole intro with a key after `seconds`, on the virtual clock.
struct IntroRun {
  explicit IntroRun(int seconds = 2) {
    machine.ScheduleInput(
        pc::When{.kind = pc::When::Kind::kTime, .time = seconds * pc::kDotsPerSecond},
        *host_common::ParseKeyName("space"));
  }
  pc::RunResult Run(pc::MachineObserver& observer) {
    machine.AddObserver(&observer);
    return machine.Run(RunIntro);
  }
  pc::VirtualClock clock;
  pc::Machine machine{clock};
};

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The GIF and the still take the pictures by rows, palette, mode and text screen
// (the run ends in text mode): any of them handed over wrong shows in the bytes.
TEST_F(WindowRecordingTest, MakesTheFilesTheRecorderMakesOnTheIntrosThread) {
  const std::vector<std::string> names = {"run.gif", "run.png"};
  for (const char* way : {"direct", "handed"}) {
    std::vector<host::RecordingTarget> targets;
    for (const std::string& name : names) {
      targets.push_back({Path(std::string(way) + "-" + name), host::RecordingFormatOf(name)});
    }
    host::OpenedRecordings opened = host::OpenRecordings(targets, host::RecordingSettings{});
    ASSERT_EQ(opened.error, std::nullopt);
    IntroRun run;
    if (std::string(way) == "direct") {
      EXPECT_EQ(run.Run(*opened.recorder).end, pc::RunResult::End::kExited);
    } else {
      host::WindowRecording recording(opened.recorder.get(), run.machine.rom());
      EXPECT_EQ(run.Run(recording).end, pc::RunResult::End::kExited);
      recording.Join();
      EXPECT_FALSE(recording.FellBehind());
    }
    EXPECT_TRUE(opened.recorder->Errors().empty());
  }
  for (const std::string& name : names) {
    const std::string direct = Contents(Path("direct-" + name));
    EXPECT_GT(direct.size(), 1000u) << name;
    EXPECT_TRUE(direct == Contents(Path("handed-" + name))) << name;
  }
}

// Holds its first picture until it is let go, as an encoder far behind would.
class StalledEncoder final : public host::RecordingEncoder {
 public:
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool reached = false;
  };
  explicit StalledEncoder(Gate& gate) : gate_(gate) {}

  bool Wants(const host::RecordingMoment& /*moment*/) const override { return true; }
  std::optional<std::string> Add(const pc::Picture& /*picture*/, const pc::Rom& /*rom*/,
                                 const host::RecordingMoment& /*moment*/) override {
    std::unique_lock lock(gate_.mutex);
    gate_.reached = true;
    gate_.opened.wait(lock, [this] { return gate_.open; });
    return std::nullopt;
  }
  std::optional<std::string> Finish(std::uint64_t /*end*/) override { return std::nullopt; }

 private:
  Gate& gate_;
};

TEST_F(WindowRecordingTest, AnEncoderTooFarBehindHasItsRecordingDropped) {
  StalledEncoder::Gate gate;
  std::vector<host::Recording> recordings(1);
  recordings[0].file = std::make_unique<host::AtomicFile>(Path("slow.mp4"));
  ASSERT_EQ(recordings[0].file->Create(), std::nullopt);
  recordings[0].encoder = std::make_unique<StalledEncoder>(gate);
  host::Recorder recorder(std::move(recordings));
  // Longer than the queue holds.
  IntroRun run(10);
  host::WindowRecording recording(&recorder, run.machine.rom());

  // The intro runs to its end while the encoder holds its first picture.
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.Run(recording).end, pc::RunResult::End::kExited);
  {
    const std::lock_guard lock(gate.mutex);
    EXPECT_TRUE(gate.reached);
    gate.open = true;
  }
  gate.opened.notify_all();
  recording.Join();
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(recording.FellBehind());
  EXPECT_EQ(said, "intro: the recording fell 5 s behind the intro; stopped, \"" + Path("slow.mp4") +
                      "\" dropped\n");
  EXPECT_TRUE(recorder.Errors().empty());
  EXPECT_TRUE(fs::is_empty(directory_));
}

}  // namespace
