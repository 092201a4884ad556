// The VGA card of the stand-in PC: its video memory, its ports and its video BIOS.
// The machine routes port numbers and segments here; the card answers them.
//
// Emulated: mode 0x13 (320 x 200, a byte per pixel at segment 0xA000) and mode
// 0x03 (80 x 25 text at segment 0xB800) with the BIOS mode set, which clears the
// screen and loads the mode's palette; the DAC's write index (port 0x3C8) and data
// (port 0x3C9) with their red, green, blue step and auto-increment; the vertical
// retrace bit of the input status register (port 0x3DA, bit 3) on mode 0x13's
// timing (retrace.h); BIOS teletype output in both modes.
// Not emulated: the DAC's read index and data (ports 0x3C7, 0x3C9 reads) and the
// PEL mask (port 0x3C6); the attribute controller's flip-flop that a read of
// 0x3DA resets, and its display-enable bit 0; the sequencer, CRTC and graphics
// controller registers; planar and other video modes; the text cursor's shape.
#pragma once

#include <array>
#include <cstdint>

#include "pc/dot_clock.h"
#include "pc/picture.h"
#include "pc/retrace.h"
#include "pc/rom.h"

namespace pc {

struct VgaCard {
  std::uint8_t mode = 0x03;
  // Segment 0xA000; mode 0x13 shows the first 64,000 bytes.
  std::array<std::uint8_t, 65536> graphics_memory{};
  // Segment 0xB800; mode 0x03 shows 80 x 25 cells of character and attribute.
  std::array<std::uint8_t, 32768> text_memory{};
  // 6-bit red, green, blue per index.
  Palette dac{};
  std::uint8_t dac_write_index = 0;
  int dac_component = 0;  // 0 red, 1 green, 2 blue: which one port 0x3C9 takes next
  std::array<std::uint8_t, 3> dac_latch{};
  int cursor_row = 0;
  int cursor_column = 0;
};

inline constexpr std::uint16_t kVgaGraphicsSegment = 0xA000;
inline constexpr std::uint16_t kVgaTextSegment = 0xB800;
inline constexpr std::uint16_t kVgaDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kVgaDacDataPort = 0x3C9;
inline constexpr std::uint16_t kVgaInputStatusPort = 0x3DA;
inline constexpr std::uint8_t kVgaRetraceBit = 0x08;

// Port 0x3C8: selects the index and starts again at red.
void VgaWriteDacIndex(VgaCard& vga, std::uint8_t index);
// Port 0x3C9: takes red, green, blue in turn; after blue the colour is set and
// the index moves on by one.
void VgaWriteDacData(VgaCard& vga, std::uint8_t value);

// The card's ports and memory, as the machine hands them on: the card tells its
// own ports and segments from others, each compared once. Inline: the fades
// write the DAC's ports 65,536 times, and the scroller moves and pokes bytes
// every frame.

// A write to a port; writes to ports the card does not emulate are dropped.
inline void VgaWritePort(VgaCard& vga, std::uint16_t port, std::uint8_t value) {
  if (port == kVgaDacDataPort) {
    VgaWriteDacData(vga, value);
  } else if (port == kVgaDacWriteIndexPort) {
    VgaWriteDacIndex(vga, value);
  }
}
// A read of a port at time `now`: port 0x3DA gives the retrace bit; ports the
// card does not emulate read 0xFF.
constexpr std::uint8_t VgaReadPort(const VgaCard& /*vga*/, std::uint16_t port, Dots now) {
  if (port != kVgaInputStatusPort) return 0xFF;
  return InRetrace(now) ? kVgaRetraceBit : 0;
}

// Memory at segments 0xA000 and 0xB800; text memory past its 32 KiB, and any
// other segment, reads 0 and drops writes.
inline std::uint8_t VgaReadMemory(const VgaCard& vga, std::uint16_t segment, std::uint16_t offset) {
  if (segment == kVgaGraphicsSegment) return vga.graphics_memory[offset];
  if (segment == kVgaTextSegment && offset < vga.text_memory.size()) {
    return vga.text_memory[offset];
  }
  return 0;
}
inline void VgaWriteMemory(VgaCard& vga, std::uint16_t segment, std::uint16_t offset,
                           std::uint8_t value) {
  if (segment == kVgaGraphicsSegment) {
    vga.graphics_memory[offset] = value;
  } else if (segment == kVgaTextSegment && offset < vga.text_memory.size()) {
    vga.text_memory[offset] = value;
  }
}

// Video BIOS function 0x00: clears the screen, loads the mode's palette, homes the cursor.
void VgaSetMode(VgaCard& vga, std::uint8_t mode);
// Video BIOS function 0x0E: writes a character at the cursor and moves it on;
// CR and LF move the cursor. In mode 0x13 glyphs come from the ROM font.
void VgaTeletype(VgaCard& vga, const Rom& rom, std::uint8_t character);

}  // namespace pc
