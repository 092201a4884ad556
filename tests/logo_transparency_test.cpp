// DrawLogo with a picture of its own that has transparent pixels, which the real
// logo has none of: a 0 byte leaves the screen pixel as it was.

#include <gtest/gtest.h>

#include <cstdint>

#include "assets/logo_tables.h"
#include "display/vga.h"
#include "intro/logo.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "platform/pc_services.h"

namespace {

// Every fifth pixel along a diagonal is transparent; the others are numbered so
// that a shifted or mirrored copy shows.
constexpr std::uint8_t Pixel(int r, int c) {
  return (r + c) % 5 == 0 ? 0 : static_cast<std::uint8_t>(1 + (r * 7 + c) % 255);
}

}  // namespace

// The picture that DrawLogo draws here, written out pixel by pixel: each macro
// doubles the one before it.
#define COLUMNS_1(r, c) Pixel(r, c)
#define COLUMNS_2(r, c) COLUMNS_1(r, c), COLUMNS_1(r, c + 1)
#define COLUMNS_4(r, c) COLUMNS_2(r, c), COLUMNS_2(r, c + 2)
#define COLUMNS_8(r, c) COLUMNS_4(r, c), COLUMNS_4(r, c + 4)
#define COLUMNS_16(r, c) COLUMNS_8(r, c), COLUMNS_8(r, c + 8)
#define COLUMNS_32(r, c) COLUMNS_16(r, c), COLUMNS_16(r, c + 16)
#define COLUMNS_64(r, c) COLUMNS_32(r, c), COLUMNS_32(r, c + 32)
#define COLUMNS_128(r, c) COLUMNS_64(r, c), COLUMNS_64(r, c + 64)
#define COLUMNS_256(r, c) COLUMNS_128(r, c), COLUMNS_128(r, c + 128)
#define ROWS_1(r) COLUMNS_256(r, 0), COLUMNS_32(r, 256)
#define ROWS_2(r) ROWS_1(r), ROWS_1(r + 1)
#define ROWS_4(r) ROWS_2(r), ROWS_2(r + 2)
#define ROWS_8(r) ROWS_4(r), ROWS_4(r + 4)
#define ROWS_16(r) ROWS_8(r), ROWS_8(r + 8)
#define ROWS_32(r) ROWS_16(r), ROWS_16(r + 16)
#define ROWS_64(r) ROWS_32(r), ROWS_32(r + 32)
static_assert(kLogoWidth == 256 + 32 && kLogoHeight == 64 + 32 + 4 + 2);
const uint8_t LogoPicture[kLogoWidth * kLogoHeight] = {ROWS_64(0), ROWS_32(64), ROWS_4(96),
                                                       ROWS_2(100)};

namespace {

constexpr std::uint8_t kMarker = 0xEE;

TEST(DrawLogo, LeavesTheScreenUnderTransparentPixelsAsItWas) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  const pc::RunResult result = machine.Run([] {
    SetVideoMode(kGraphicsMode);
    for (int offset = 0; offset < kScreenWidth * kScreenHeight; ++offset) {
      PokeByte(kFramebufferSegment, static_cast<std::uint16_t>(offset), kMarker);
    }
    DrawLogo();
    ExitProgram(0);
  });
  ASSERT_EQ(result.status, 0);
  const pc::Picture picture = machine.TakePicture();
  int transparent = 0;
  for (int r = 0; r < kLogoHeight; ++r) {
    for (int c = 0; c < kLogoWidth; ++c) {
      const std::uint8_t v = LogoPicture[r * kLogoWidth + c];
      transparent += v == 0;
      ASSERT_EQ(picture.pixels[(kLogoTop + r) * kScreenWidth + kLogoLeft + c], v == 0 ? kMarker : v)
          << "picture column " << c << " row " << r;
    }
  }
  EXPECT_GT(transparent, 0) << "the picture has transparent pixels";
}

}  // namespace
