#include "linux_host/files/frame_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/retrace.h"
#include "platform/pc_services.h"
#include "tests/support/temp_folder.h"
#include "tools/logo_tables/png_reader.h"

namespace {

constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

// Marks pixel 0 with the number of the frame to come, three frames long, then
// marks the final picture with 4.
void MarkThreeFrames() {
  CallVideoBiosSetMode(0x13);
  for (uint8_t frame = 1; frame <= 3; ++frame) {
    PokeByte(0xA000, 0, frame);
    // Let a retrace already in progress end first; otherwise the next loop would fall straight
    // through and two marks could share one retrace start.
    while ((InPort(kInputStatusPort) & kRetraceBit) != 0) {
    }
    while ((InPort(kInputStatusPort) & kRetraceBit) == 0) {
    }
  }
  // Written after the third retrace start, so only the picture taken at the end of the run can
  // show it.
  PokeByte(0xA000, 0, 4);
  ExitProgram(0);
}

class FrameWriterTest : public test_support::TempFolderTest {
 protected:
  void Run(host::FrameWriter& writer) {
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.AddObserver(&writer);
    const pc::RunResult result = machine.Run(&MarkThreeFrames);
    // A failed ASSERT here returns from Run only; the calling test carries on.
    ASSERT_EQ(result.end, pc::RunResult::End::kExited);
  }

  std::string FramePath(int number) const {
    return (folder_ / host::FrameFileName(number)).string();
  }
};

TEST(FrameFileNameTest, PadsToSixDigits) {
  EXPECT_EQ(host::FrameFileName(1), "000001.png");
  EXPECT_EQ(host::FrameFileName(4200), "004200.png");
  EXPECT_EQ(host::FrameFileName(999999), "999999.png");
  // Six digits is a minimum width: longer numbers are not cut.
  EXPECT_EQ(host::FrameFileName(1234567), "1234567.png");
}

TEST_F(FrameWriterTest, WritesThePictureAtEachRetraceStartAndTheFinalOne) {
  host::FrameWriter writer(folder_);
  Run(writer);

  EXPECT_EQ(writer.error(), std::nullopt);
  for (int number = 1; number <= 4; ++number) {
    const PngReadResult read = ReadIndexedPng(FramePath(number));
    ASSERT_EQ(read.error, "") << number;
    const IndexedPicture& frame = read.picture;
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
    EXPECT_EQ(frame.colour_type, PNG_COLOR_TYPE_PALETTE);
    // The reader keeps the pixels of 8-bit indexed pictures only.
    ASSERT_GE(frame.pixels.size(), 2u) << number;
    EXPECT_EQ(frame.pixels[0], number) << number;
    EXPECT_EQ(frame.pixels[1], 0) << number;
  }
  EXPECT_FALSE(std::filesystem::exists(FramePath(5)));
}

TEST_F(FrameWriterTest, StopsAtTheFirstFailureAndKeepsItsMessage) {
  // A folder where frame 2 should go makes that write fail.
  std::filesystem::create_directory(FramePath(2));
  host::FrameWriter writer(folder_);
  Run(writer);

  ASSERT_TRUE(writer.error().has_value());
  EXPECT_EQ(*writer.error(), "cannot write \"" + FramePath(2) + "\": Is a directory");
  EXPECT_TRUE(std::filesystem::exists(FramePath(1)));
  EXPECT_FALSE(std::filesystem::exists(FramePath(3)));
  EXPECT_FALSE(std::filesystem::exists(FramePath(4)));
}

}  // namespace

// The names a run's frames take, and only those: six digits, more only without
// a leading zero, up to the last frame the run can reach. The user's own
// pictures named by a date or a number are not frames.
TEST(FrameFileNameTest, KnowsTheNamesARunCanWrite) {
  const std::uint64_t last = host::LastFrameBy(3600 * pc::kDotsPerSecond);
  const struct {
    const char* name;
    bool frame;
  } cases[] = {
      {"000001.png", true},
      {"252309.png", true},
      {"000000.png", false},
      {"1234567.png", false},
      {"20231225.png", false},
      {"1234567890123.png", false},
      {"0000001.png", false},
      {"00001.png", false},
      {"000001.PNG", false},
      {"00000a.png", false},
      {"99999999999999999999999.png", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::IsFrameFileName(c.name, last), c.frame) << c.name;
  }
  // 70.086 frames a second: an hour's last retrace start is frame 252,310, and
  // the picture the run ends on the one after it.
  EXPECT_EQ(last, 252'311u);
  EXPECT_EQ(host::LastFrameBy(0), 1u);
  EXPECT_EQ(host::LastFrameBy(pc::RetraceStartTime(1)), 2u);
  EXPECT_EQ(host::LastFrameBy(pc::RetraceStartTime(2) - 1), 2u);
  EXPECT_TRUE(host::IsFrameFileName(host::FrameFileName(1'234'567), 1'234'567));
  EXPECT_FALSE(host::IsFrameFileName(host::FrameFileName(1'234'568), 1'234'567));
}

// An earlier run's frames go, the user's files stay, and a folder where a frame
// goes is found before the run.
TEST_F(FrameWriterTest, RemovesOnlyTheFramesOfAnEarlierRun) {
  namespace fs = std::filesystem;
  for (const char* name : {"000001.png", "000002.png", "20231225.png", "notes.txt"}) {
    std::ofstream(folder_ / name) << "x";
  }
  EXPECT_EQ(host::RemoveEarlierFrames(folder_, 1000), std::nullopt);
  EXPECT_FALSE(fs::exists(folder_ / "000001.png"));
  EXPECT_FALSE(fs::exists(folder_ / "000002.png"));
  EXPECT_TRUE(fs::exists(folder_ / "20231225.png"));
  EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));

  std::ofstream(folder_ / "000001.png") << "x";
  fs::create_directory(folder_ / "000003.png");
  EXPECT_EQ(host::FindAFramesPlaceTaken(folder_, 1000),
            "\"" + (folder_ / "000003.png").string() + "\" is not a file, and a frame goes there");
  EXPECT_EQ(host::FindAFramesPlaceTaken(folder_, 2), std::nullopt);
}
