// DrawLogo places the picture at (21, 35) and writes nothing outside it. The
// real picture has no 0 bytes; logo_transparency_test.cpp draws one that has.

#include <gtest/gtest.h>

#include "assets/logo_tables.h"
#include "display/vga.h"
#include "intro/logo.h"
#include "platform/pc_services.h"
#include "tests/intro_harness.h"

namespace intro_test {
namespace {

constexpr std::uint8_t kMarker = 0xEE;

TEST(DrawLogo, CopiesThePictureToItsPlaceAndNothingElse) {
  const IntroRun run = RunOnStandIn(
      [] {
        SetVideoMode(kGraphicsMode);
        for (int offset = 0; offset < kScreenWidth * kScreenHeight; ++offset) {
          PokeByte(kFramebufferSegment, static_cast<std::uint16_t>(offset), kMarker);
        }
        DrawLogo();
        ExitProgram(0);
      },
      {});
  ASSERT_EQ(run.result.status, 0);
  const auto& pixels = run.final_picture.pixels;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= 21 && x <= 308 && y >= 35 && y <= 136;
      std::uint8_t expected = kMarker;
      if (inside) {
        const std::uint8_t v = LogoPicture[(y - 35) * kLogoWidth + (x - 21)];
        if (v != 0) expected = v;
      }
      ASSERT_EQ(pixels[y * kScreenWidth + x], expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace intro_test
