// The window's recording thread: what it is handed, picture by picture, makes
// the same file as the recorder on the intro's own thread; a recording that
// fails is told and dropped at once, and one that falls behind is dropped,
// while the others and the intro go on.
#include "linux_host/window/window_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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
  // `then` sees each retrace after `observer` has.
  pc::RunResult Run(pc::MachineObserver& observer, pc::MachineObserver* then = nullptr) {
    machine.AddObserver(&observer);
    if (then != nullptr) machine.AddObserver(then);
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
    std::condition_variable changed;
    bool open = false;
    bool reached = false;

    void Open() {
      {
        const std::lock_guard lock(mutex);
        open = true;
      }
      changed.notify_all();
    }
  };
  explicit StalledEncoder(Gate& gate) : gate_(gate) {}

  bool Wants(const host::RecordingMoment& /*moment*/) const override { return true; }
  std::optional<std::string> Add(const pc::Picture& /*picture*/, const pc::Rom& /*rom*/,
                                 const host::RecordingMoment& /*moment*/) override {
    std::unique_lock lock(gate_.mutex);
    gate_.reached = true;
    gate_.changed.notify_all();
    gate_.changed.wait(lock, [this] { return gate_.open; });
    return std::nullopt;
  }
  std::optional<std::string> Finish(std::uint64_t /*end*/) override { return std::nullopt; }

 private:
  Gate& gate_;
};

// Holds the intro at its first retrace start until the stalled encoder holds
// the picture handed over there: the recording thread runs at a lower
// priority, and on a busy machine it would otherwise start after the intro's
// end. The intro then runs on while the encoder stays stalled.
class UntilStalled final : public pc::MachineObserver {
 public:
  explicit UntilStalled(StalledEncoder::Gate& gate) : gate_(gate) {}
  void OnRetraceStart(const pc::Machine& /*machine*/, std::uint64_t /*frame*/) override {
    if (waited_) return;
    waited_ = true;
    std::unique_lock lock(gate_.mutex);
    EXPECT_TRUE(
        gate_.changed.wait_for(lock, std::chrono::seconds(60), [this] { return gate_.reached; }));
  }

 private:
  StalledEncoder::Gate& gate_;
  bool waited_ = false;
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
  UntilStalled until_stalled(gate);

  // The intro runs to its end while the encoder holds its first picture.
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.Run(recording, &until_stalled).end, pc::RunResult::End::kExited);
  gate.Open();
  recording.Join();
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(recording.FellBehind());
  EXPECT_EQ(said, "intro: the recording fell 10 s behind the intro; stopped, \"" +
                      Path("slow.mp4") + "\" dropped\n");
  EXPECT_TRUE(recorder.Errors().empty());
  EXPECT_TRUE(fs::is_empty(directory_));
}

// Fails its `failing_at`-th picture, as a write into a full disk does.
class FailingEncoder final : public host::RecordingEncoder {
 public:
  explicit FailingEncoder(int failing_at) : failing_at_(failing_at) {}
  bool Wants(const host::RecordingMoment& /*moment*/) const override { return true; }
  std::optional<std::string> Add(const pc::Picture& /*picture*/, const pc::Rom& /*rom*/,
                                 const host::RecordingMoment& /*moment*/) override {
    if (++added_ == failing_at_) return "No space left on device";
    return std::nullopt;
  }
  std::optional<std::string> Finish(std::uint64_t /*end*/) override { return std::nullopt; }

 private:
  int failing_at_;
  int added_ = 0;
};

// A recording through `encoder` into `path`, its temporary file made.
host::Recording RecordingOf(const std::string& path,
                            std::unique_ptr<host::RecordingEncoder> encoder) {
  host::Recording recording;
  recording.file = std::make_unique<host::AtomicFile>(path);
  EXPECT_EQ(recording.file->Create(), std::nullopt);
  recording.encoder = std::move(encoder);
  return recording;
}

// A GIF recording into `path`, as --record makes it.
host::Recording GifRecording(const std::string& path) {
  host::Recording recording = RecordingOf(path, nullptr);
  const host::RecordingSettings settings;
  std::string error;
  recording.encoder = host::RecordingFormatOf(path)->start(
      host::EncoderStart{recording.file->write_path(), settings}, error);
  EXPECT_NE(recording.encoder, nullptr) << error;
  return recording;
}

// The GIF the run makes, recorded on the intro's own thread.
std::string DirectGif(const std::string& path, int seconds) {
  std::vector<host::Recording> recordings;
  recordings.push_back(GifRecording(path));
  host::Recorder recorder(std::move(recordings));
  IntroRun run(seconds);
  EXPECT_EQ(run.Run(recorder).end, pc::RunResult::End::kExited);
  EXPECT_TRUE(recorder.Errors().empty());
  return Contents(path);
}

// A write that fails mid-run is told at once, on the terminal and in the title,
// and that recording dropped with its temporary file; the GIF beside it goes on
// whole.
TEST_F(WindowRecordingTest, AFailedWriteIsToldAtOnceAndTheOthersGoOn) {
  const std::string direct = DirectGif(Path("direct.gif"), 2);
  std::vector<host::Recording> recordings;
  recordings.push_back(RecordingOf(Path("full.webm"), std::make_unique<FailingEncoder>(10)));
  recordings.push_back(GifRecording(Path("ok.gif")));
  host::Recorder recorder(std::move(recordings));
  IntroRun run(2);
  std::vector<std::string> titles;
  std::vector<std::string> files_when_told;
  host::WindowRecording recording(&recorder, run.machine.rom(), [&](const std::string& text) {
    titles.push_back(text);
    for (const auto& entry : fs::directory_iterator(directory_)) {
      files_when_told.push_back(entry.path().filename().string());
    }
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.Run(recording).end, pc::RunResult::End::kExited);
  recording.Join();
  const std::string said = testing::internal::GetCapturedStderr();

  const std::string line = "intro: cannot write \"" + Path("full.webm") +
                           "\": No space left on device; stopped, and dropped; the other "
                           "recordings go on";
  EXPECT_EQ(said, line + "\n");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], line.substr(std::string("intro: ").size()));
  // When it was told, the failed recording's temporary file was gone already:
  // only the GIF's and the direct one were there.
  EXPECT_EQ(files_when_told.size(), 2u);
  for (const std::string& name : files_when_told)
    EXPECT_EQ(name.find("full.webm"), std::string::npos) << name;
  // At the end it is among the errors, and the GIF is whole.
  EXPECT_EQ(recorder.Errors(),
            std::vector<std::string>{"intro: cannot write \"" + Path("full.webm") +
                                     "\": No space left on device"});
  EXPECT_FALSE(fs::exists(Path("full.webm")));
  EXPECT_TRUE(Contents(Path("ok.gif")) == direct);
}

// An encoder that falls 5 s behind has its recording dropped, and only it: the
// GIF that kept up goes on whole.
TEST_F(WindowRecordingTest, TheSlowRecordingIsDroppedAndTheOneThatKeptUpGoesOn) {
  // Over 350 retraces before the key, and under 700 in all.
  constexpr int kSeconds = 6;
  const std::string direct = DirectGif(Path("direct.gif"), kSeconds);
  StalledEncoder::Gate gate;
  std::vector<host::Recording> recordings;
  recordings.push_back(RecordingOf(Path("slow.webm"), std::make_unique<StalledEncoder>(gate)));
  recordings.push_back(GifRecording(Path("ok.gif")));
  host::Recorder recorder(std::move(recordings));
  IntroRun run(kSeconds);
  std::vector<std::string> titles;
  host::WindowRecording recording(&recorder, run.machine.rom(),
                                  [&](const std::string& text) { titles.push_back(text); });
  UntilStalled until_stalled(gate);
  testing::internal::CaptureStderr();
  // The intro runs to its end while the slow encoder holds its first picture.
  EXPECT_EQ(run.Run(recording, &until_stalled).end, pc::RunResult::End::kExited);
  gate.Open();
  recording.Join();
  const std::string said = testing::internal::GetCapturedStderr();

  const std::string line = "intro: \"" + Path("slow.webm") +
                           "\" fell 5 s behind the intro; stopped, and dropped; the other "
                           "recordings go on";
  EXPECT_EQ(said, line + "\n");
  EXPECT_EQ(titles, std::vector<std::string>{line.substr(std::string("intro: ").size())});
  EXPECT_TRUE(recording.FellBehind());
  EXPECT_FALSE(fs::exists(Path("slow.webm")));
  EXPECT_TRUE(Contents(Path("ok.gif")) == direct);
}

}  // namespace
