// introtim.com: takes the time of the stages on the PC's own clocks and reports
// it on standard output when the program ends; presses Space itself, so that the
// run does not depend on when a key arrives from outside.
//
// Two clocks: timer channel 0, and the BIOS tick count at 0040:006C (18.2 a
// second), which checks the first over the long frame span. BIOSes leave
// channel 0 in mode 3 (DOSBox's; it counts down by two) or in mode 2 (SeaBIOS's
// and Bochs's; by one), so at the first service point the program sets it to
// mode 2 itself, at the BIOS's rate (a count of 65,536, which keeps the BIOS
// clock's 18.2 ticks a second). It then counts 1,193,182 a second and wraps
// every 54.9 ms, so it is read at every service point and the steps are added up.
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
// Channel 0, low byte then high byte, mode 2 (rate generator), binary.
constexpr uint8_t kChannel0RateGenerator = 0x34;

constexpr uint16_t kFirstFrame = 100;
constexpr uint16_t kLastFrame = 800;
constexpr uint16_t kFlashWaits = 64;
constexpr uint16_t kSpaceKey = 0x3920;

bool ClockSet;
uint16_t LastCount;
uint32_t Counts;  // since the first service point
uint16_t Waits;
uint16_t Frames;
uint32_t FlashStart, FlashEnd, FramesStart, FramesEnd, FadeStart, FadeEnd;
uint16_t FramesStartTick, FramesEndTick;

void SetClock() {
  OutPort(kTimerControlPort, kChannel0RateGenerator);
  OutPort(TimerDataPort(kChannel0), 0);
  OutPort(TimerDataPort(kChannel0), 0);
  LastCount = LatchedCount(kChannel0);
  ClockSet = true;
}

void SampleClock() {
  if (!ClockSet) SetClock();
  const uint16_t count = LatchedCount(kChannel0);
  Counts += static_cast<uint16_t>(LastCount - count);
  LastCount = count;
}

uint32_t Microseconds(uint32_t counts) {
  // In steps, since 64-bit arithmetic would need a library routine.
  const uint32_t seconds = counts / kTimerCountsPerSecond;
  const uint32_t thousandths = counts % kTimerCountsPerSecond * 1000u;
  const uint32_t millionths = thousandths % kTimerCountsPerSecond * 1000u;
  return seconds * 1000000u + thousandths / kTimerCountsPerSecond * 1000u +
         millionths / kTimerCountsPerSecond;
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
      if (value == 0x13) FlashStart = Counts;
      break;
    case ServicePoint::kAfterWait:
      if (++Waits == kFlashWaits) FlashEnd = Counts;
      break;
    case ServicePoint::kKeyTest:
      ++Frames;
      if (Frames == kFirstFrame) {
        FramesStart = Counts;
        FramesStartTick = BiosTicks();
      } else if (Frames == kLastFrame) {
        FramesEnd = Counts;
        FramesEndTick = BiosTicks();
        BiosStoreKey(kSpaceKey);
      }
      break;
    case ServicePoint::kAfterTakeKey:
      FadeStart = Counts;
      break;
    case ServicePoint::kBeforeModeSet:
      if (value == 0x03) FadeEnd = Counts;
      break;
    case ServicePoint::kBeforeExit:
      WriteReport();
      break;
  }
}
