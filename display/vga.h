// The VGA adapter as the intro drives it: mode changes, the framebuffer, the DAC,
// the retrace status and the ROM font.
#pragma once

#include <stdint.h>

constexpr uint8_t kGraphicsMode = 0x13;  // 320 x 200, 256 colours, a byte per pixel
constexpr uint8_t kTextMode = 0x03;      // 80 x 25 colour text

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr uint16_t kFramebufferSegment = 0xA000;

constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;

constexpr uint16_t kRomFontSegment = 0xF000;
constexpr uint16_t kRomFontOffset = 0xFA6E;

void SetVideoMode(uint8_t mode);
void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Returns at the start of the next vertical retrace, also when called during one.
void WaitForRetraceStart();

// The framebuffer offset of pixel (x, y). Worked in unsigned arithmetic, which
// wraps instead of overflowing where int is 16 bits wide (199 x 320 does not fit).
inline uint16_t PixelOffset(int x, int y) {
  return static_cast<uint16_t>(static_cast<unsigned>(y) * kScreenWidth + static_cast<unsigned>(x));
}
