// introtim.com: takes the time of the stages on the PC's own clocks and reports
// it on standard output when the program ends; presses Space itself, so that the
// run does not depend on when a key arrives from outside.
//
// Two clocks: timer channel 0, which the BIOS runs in mode 3 (it counts down by
// two, 2,386,364 half counts a second, and wraps every 27.5 ms, so it is read at
// every service point and the steps are added up), and the BIOS tick count at
// 0040:006C (18.2 a second), which checks the first over the long frame span.
//
// Output, one "name value" a line: flash_us (mode 0x13 set to the end of the 64th
// wait), frames, frames_us and frames_ticks (from the 100th to the 800th key
// test), fade_us (key taken to the mode 0x03 call).
#include "dos/bios_keyboard.h"
#include "dos/dos_calls.h"
#include "dos/test_hooks.h"
#include "platform/pc_services.h"

namespace {

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kChannel0DataPort = 0x40;
constexpr uint8_t kLatchChannel0 = 0x00;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kTickCountOffset = 0x006C;
constexpr uint32_t kHalfCountsPerSecond = 2386364;

constexpr uint16_t kFirstFrame = 100;
constexpr uint16_t kLastFrame = 800;
constexpr uint16_t kFlashWaits = 64;
constexpr uint16_t kSpaceKey = 0x3920;

uint16_t LastCount;
uint32_t HalfCounts;  // since the first service point
uint16_t Waits;
uint16_t Frames;
uint32_t FlashStart, FlashEnd, FramesStart, FramesEnd, FadeStart, FadeEnd;
uint16_t FramesStartTick, FramesEndTick;

uint16_t ReadChannel0() {
  OutPort(kTimerControlPort, kLatchChannel0);
  const uint8_t low = InPort(kChannel0DataPort);
  const uint8_t high = InPort(kChannel0DataPort);
  return static_cast<uint16_t>(high << 8 | low);
}

void SampleClock() {
  const uint16_t count = ReadChannel0();
  HalfCounts += static_cast<uint16_t>(LastCount - count);
  LastCount = count;
}

uint16_t BiosTicks() {
  return static_cast<uint16_t>(PeekByte(kBiosDataSegment, kTickCountOffset + 1) << 8 |
                               PeekByte(kBiosDataSegment, kTickCountOffset));
}

uint32_t Microseconds(uint32_t half_counts) {
  // In steps, since 64-bit arithmetic would need a library routine.
  const uint32_t seconds = half_counts / kHalfCountsPerSecond;
  const uint32_t thousandths = half_counts % kHalfCountsPerSecond * 1000u;
  const uint32_t millionths = thousandths % kHalfCountsPerSecond * 1000u;
  return seconds * 1000000u + thousandths / kHalfCountsPerSecond * 1000u +
         millionths / kHalfCountsPerSecond;
}

class Report {
 public:
  void Line(const char* name, uint32_t value) {
    while (*name != '\0') text_[length_++] = *name++;
    text_[length_++] = ' ';
    char digits[10];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) text_[length_++] = digits[--count];
    text_[length_++] = '\r';
    text_[length_++] = '\n';
  }
  void Write() const { WriteToStandardOutput(text_, static_cast<uint16_t>(length_)); }

 private:
  char text_[160];
  int length_ = 0;
};

void WriteReport() {
  Report report;
  report.Line("flash_us", Microseconds(FlashEnd - FlashStart));
  report.Line("frames", kLastFrame - kFirstFrame);
  report.Line("frames_us", Microseconds(FramesEnd - FramesStart));
  report.Line("frames_ticks", static_cast<uint16_t>(FramesEndTick - FramesStartTick));
  report.Line("fade_us", Microseconds(FadeEnd - FadeStart));
  report.Write();
}

}  // namespace

void AtServicePoint(ServicePoint point, uint8_t value) {
  SampleClock();
  switch (point) {
    case ServicePoint::kAfterModeSet:
      if (value == 0x13) FlashStart = HalfCounts;
      break;
    case ServicePoint::kAfterWait:
      if (++Waits == kFlashWaits) FlashEnd = HalfCounts;
      break;
    case ServicePoint::kKeyTest:
      ++Frames;
      if (Frames == kFirstFrame) {
        FramesStart = HalfCounts;
        FramesStartTick = BiosTicks();
      } else if (Frames == kLastFrame) {
        FramesEnd = HalfCounts;
        FramesEndTick = BiosTicks();
        BiosStoreKey(kSpaceKey);
      }
      break;
    case ServicePoint::kAfterTakeKey:
      FadeStart = HalfCounts;
      break;
    case ServicePoint::kBeforeModeSet:
      if (value == 0x03) FadeEnd = HalfCounts;
      break;
    case ServicePoint::kBeforeExit:
      WriteReport();
      break;
  }
}
