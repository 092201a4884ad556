// The VGA card of the stand-in PC: video memory, the DAC and its ports, the video
// BIOS mode set and teletype output. Timing lives in retrace.h.
#pragma once

#include <array>
#include <cstdint>

#include "pc/rom.h"

namespace pc {

struct VgaCard {
  std::uint8_t mode = 0x03;
  // Segment 0xA000; mode 0x13 shows the first 64,000 bytes.
  std::array<std::uint8_t, 65536> graphics_memory{};
  // Segment 0xB800; mode 0x03 shows 80 x 25 cells of character and attribute.
  std::array<std::uint8_t, 32768> text_memory{};
  // 6-bit red, green, blue per index.
  std::array<std::uint8_t, 256 * 3> dac{};
  std::uint8_t dac_write_index = 0;
  int dac_component = 0;  // 0 red, 1 green, 2 blue: which one port 0x3C9 takes next
  std::array<std::uint8_t, 3> dac_latch{};
  int cursor_row = 0;
  int cursor_column = 0;
};

// Video BIOS function 0x00: clears the screen, loads the mode's palette, homes the cursor.
void VgaSetMode(VgaCard& vga, std::uint8_t mode);
// Port 0x3C8: selects the index and starts again at red.
void VgaWriteDacIndex(VgaCard& vga, std::uint8_t index);
// Port 0x3C9: takes red, green, blue in turn; after blue the colour is set and
// the index moves on by one.
void VgaWriteDacData(VgaCard& vga, std::uint8_t value);
// Video BIOS function 0x0E: writes a character at the cursor and moves it on;
// CR and LF move the cursor. In mode 0x13 glyphs come from the ROM font.
void VgaTeletype(VgaCard& vga, const Rom& rom, std::uint8_t character);

}  // namespace pc
