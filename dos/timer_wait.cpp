#include "dos/timer_wait.h"

#include "dos/timer_chip.h"
#include "platform/pc_services.h"

namespace {

constexpr uint8_t kChannel2 = 2;
constexpr uint16_t kSystemControlPort = 0x61;
// Channel 2, low byte then high byte, mode 0 (counts down once, then on from
// 0xFFFF), binary.
constexpr uint8_t kChannel2OneShot = 0xB0;
constexpr uint8_t kChannel2Gate = 0x01;
constexpr uint8_t kSpeakerData = 0x02;
// Bits 0 to 3 of port 0x61 are settings; the upper ones read as status.
constexpr uint8_t kSystemControlSettings = 0x0F;
constexpr uint16_t kLongestCount = 0xFFFF;

// Timer counts in `count` milliseconds, rounded: 1,193.182 a millisecond.
uint32_t TimerCounts(uint16_t count) {
  constexpr uint32_t kWholeCounts = kTimerCountsPerSecond / 1000;
  constexpr uint32_t kThousandths = kTimerCountsPerSecond % 1000;
  return count * kWholeCounts + (count * kThousandths + 500u) / 1000u;
}

// Returns when the count has run down through 0, which shows as a rise of the
// count. The output bit in port 0x61 would tell too, but DOSBox 0.74 toggles that
// bit on every read instead of following the timer.
void CountDown(uint16_t counts) {
  OutPort(kTimerControlPort, kChannel2OneShot);
  OutPort(TimerDataPort(kChannel2), static_cast<uint8_t>(counts & 0xFF));
  OutPort(TimerDataPort(kChannel2), static_cast<uint8_t>(counts >> 8));
  for (uint16_t previous = 0xFFFF;;) {
    const uint16_t count = LatchedCount(kChannel2);
    if (count > previous) return;
    previous = count;
  }
}

}  // namespace

void WaitTimerMilliseconds(uint16_t count) {
  const uint8_t settings = InPort(kSystemControlPort) & kSystemControlSettings;
  OutPort(kSystemControlPort, static_cast<uint8_t>((settings & ~kSpeakerData) | kChannel2Gate));
  for (uint32_t left = TimerCounts(count); left > 0;) {
    const uint16_t counts = left > kLongestCount ? kLongestCount : static_cast<uint16_t>(left);
    CountDown(counts);
    left -= counts;
  }
  OutPort(kSystemControlPort, settings);
}
