// The soak: 10 million frames of the intro headless (about 40 hours of virtual
// time), as the headless host runs it. Checks that the band is the same at the
// same scroll position in every pass of the text after the first, and that the
// resident memory stays flat; prints the RSS at checkpoints and the real time.
// Exit status 1 when either check fails. Not part of the test run.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "assets/scroll_text.h"
#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "intro/scroller.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

constexpr std::uint64_t kFrames = 10'000'000;
constexpr std::array<std::uint64_t, 4> kCheckpoints = {10'000, 1'000'000, 5'000'000, kFrames};
constexpr int kPositions = kScrollTextLength * 8;
// Memory may grow this much from the first checkpoint to the last.
constexpr long kRssSlackKb = 1024;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

constexpr std::size_t kBandBytes = kBandRows * 320;

const std::uint8_t* Band(const pc::Machine& machine) {
  return machine.vga().graphics_memory.data() + kBandTop * 320;
}

// At each retrace start, before the loop's body runs: the band as the last
// body left it, under the position the next body draws.
class SoakWatch final : public pc::MachineObserver {
 public:
  SoakWatch() : reference_((kPositions + 1) * kBandBytes) {}

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override {
    for (const std::uint64_t checkpoint : kCheckpoints) {
      if (frame == checkpoint) rss_kb.push_back(ResidentKb());
    }
    const int position = ScrollPosition;
    if (position < 1 || position > kPositions) return;
    if (position == 1) ++pass_;
    // The first pass starts on an empty band; from the second on, the band under
    // each position holds the text's own columns. The second is the reference.
    std::uint8_t* reference = reference_.data() + position * kBandBytes;
    if (pass_ == 2) {
      std::memcpy(reference, Band(machine), kBandBytes);
    } else if (pass_ > 2) {
      ++compared;
      if (std::memcmp(reference, Band(machine), kBandBytes) != 0) ++mismatches;
    }
  }

  std::vector<long> rss_kb;
  std::uint64_t compared = 0;
  std::uint64_t mismatches = 0;

 private:
  std::uint64_t pass_ = 0;
  std::vector<std::uint8_t> reference_;  // the second pass's band at each position
};

}  // namespace

int main() {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kFrame, .frame = kFrames},
                        *host_common::ParseKeyName("space"));
  SoakWatch watch;
  machine.AddObserver(&watch);
  const auto start = std::chrono::steady_clock::now();
  const pc::RunResult result = machine.Run(RunIntro);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("%llu frames, %.1f hours of virtual time in %.2f s; exit status %d\n",
              static_cast<unsigned long long>(machine.RetraceCount()),
              static_cast<double>(clock.Now()) / pc::kDotsPerSecond / 3600, seconds, result.status);
  for (std::size_t i = 0; i < watch.rss_kb.size(); ++i) {
    std::printf("RSS at frame %llu: %ld kB\n", static_cast<unsigned long long>(kCheckpoints[i]),
                watch.rss_kb[i]);
  }
  std::printf("band compared at %llu frames with the second pass: %llu differ\n",
              static_cast<unsigned long long>(watch.compared),
              static_cast<unsigned long long>(watch.mismatches));
  const bool flat = watch.rss_kb.size() == kCheckpoints.size() &&
                    watch.rss_kb.back() - watch.rss_kb.front() <= kRssSlackKb;
  const bool band_repeats = watch.compared > 0 && watch.mismatches == 0;
  const bool ended = result.end == pc::RunResult::End::kExited && result.status == 0;
  if (!flat) std::printf("FAILED: the resident memory grew\n");
  if (!band_repeats) std::printf("FAILED: the band differs between passes\n");
  if (!ended) std::printf("FAILED: the run did not end on its key\n");
  return flat && band_repeats && ended ? 0 : 1;
}
