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
#include "dos/test_hooks.h"
#include "dos/test_programs/bios_clock.h"
#include "dos/test_programs/output_text.h"
#include "dos/timer_chip.h"

namespace {

constexpr uint8_t kChannel0 = 0;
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

void SampleClock() {
  const uint16_t count = LatchedCount(kChannel0);
  HalfCounts += static_cast<uint16_t>(LastCount - count);
  LastCount = count;
}

uint32_t Microseconds(uint32_t half_counts) {
  // In steps, since 64-bit arithmetic would need a library routine.
  const uint32_t seconds = half_counts / kHalfCountsPerSecond;
  const uint32_t thousandths = half_counts % kHalfCountsPerSecond * 1000u;
  const uint32_t millionths = thousandths % kHalfCountsPerSecond * 1000u;
  return seconds * 1000000u + thousandths / kHalfCountsPerSecond * 1000u +
         millionths / kHalfCountsPerSecond;
}

void Line(OutputText& report, const char* name, uint32_t value) {
  report.Text(name);
  report.Text(" ");
  report.Decimal(value);
  report.Text("\r\n");
}

void WriteReport() {
  OutputText report;
  Line(report, "flash_us", Microseconds(FlashEnd - FlashStart));
  Line(report, "frames", kLastFrame - kFirstFrame);
  Line(report, "frames_us", Microseconds(FramesEnd - FramesStart));
  Line(report, "frames_ticks", static_cast<uint16_t>(FramesEndTick - FramesStartTick));
  Line(report, "fade_us", Microseconds(FadeEnd - FadeStart));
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
