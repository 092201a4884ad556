// The window's CPU work for one scrolling frame, without the display: the hand-
// over of the changed rows from the intro's thread and the scale of the band into
// a 32-bit picture the size of the window's.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "linux_host/picture/picture_scaler.h"
#include "linux_host/window/picture_mailbox.h"
#include "pc/vga_card.h"

namespace {

constexpr int kBandTop = 185;
constexpr int kBandRows = 8;

// A logo-like picture with a band that changes every frame.
struct ScrollingScreen {
  ScrollingScreen() {
    vga.mode = 0x13;
    for (int i = 0; i < 256 * 3; ++i) vga.dac[i] = static_cast<std::uint8_t>(i % 64);
    for (int y = 35; y < 137; ++y) {
      for (int x = 21; x < 309; ++x)
        vga.graphics_memory[y * 320 + x] = static_cast<std::uint8_t>(x);
    }
  }
  // Shifts the band two pixels to the left and brings in a new column, as the
  // intro does.
  void NextFrame() {
    ++frame;
    for (int y = kBandTop; y < kBandTop + kBandRows; ++y) {
      std::uint8_t* row = &vga.graphics_memory[y * 320];
      std::memmove(row, row + 2, 318);
      row[318] = 0;
      row[319] = (frame + y) % 3 == 0 ? 240 : 0;
    }
  }

  pc::VgaCard vga;
  int frame = 0;
};

void BandHandOver(benchmark::State& state) {
  ScrollingScreen screen;
  host::PictureMailbox mailbox;
  pc::Picture taken;
  for (auto _ : state) {
    screen.NextFrame();
    mailbox.Post(screen.vga);
    benchmark::DoNotOptimize(mailbox.TakeInto(taken));
  }
}
BENCHMARK(BandHandOver);

void BandScale(benchmark::State& state) {
  const host::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  ScrollingScreen screen;
  const pc::Palette palette = pc::DacTo8Bit(screen.vga.dac);
  const host::PictureView view{host::Size{pc::kGraphicsWidth, pc::kGraphicsHeight},
                               screen.vga.graphics_memory.data(), &palette};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width) * size.height);
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  const std::ptrdiff_t pitch = size.width * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
  host::PictureScaler scaler;
  scaler.Scale(view, host::RowSet{}, true, size, target, pitch);
  host::RowSet band;
  for (int y = kBandTop; y < kBandTop + kBandRows; ++y) band.set(y);
  for (auto _ : state) {
    screen.NextFrame();
    benchmark::DoNotOptimize(scaler.Scale(view, band, false, size, target, pitch));
    benchmark::ClobberMemory();
  }
}
// The default window on a 1280 x 1024 screen, --scale 1 and --scale 4 (4:3).
BENCHMARK(BandScale)->Args({960, 720})->Args({320, 240})->Args({1280, 960});

}  // namespace

BENCHMARK_MAIN();
