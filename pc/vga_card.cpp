#include "pc/vga_card.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "pc/picture.h"

namespace pc {
namespace {

constexpr std::uint8_t kTextMode = 0x03;
constexpr int kCellSize = 8;
constexpr int kGraphicsColumns = kGraphicsWidth / kCellSize;  // 40
constexpr int kConsoleRows = kTextRows;                       // in both modes
constexpr std::uint8_t kTextAttribute = 0x07;                 // light grey on black
constexpr std::uint8_t kTeletypeColour = 15;                  // glyph pixels in mode 0x13

using Rgb = std::array<std::uint8_t, 3>;

// The 16 colours of the CGA palette, brown included.
constexpr Rgb CgaColour(int i) {
  const int bright = (i & 8) != 0 ? 21 : 0;
  const int red = ((i & 4) != 0 ? 42 : 0) + bright;
  const int green = (i == 6) ? 21 : ((i & 2) != 0 ? 42 : 0) + bright;
  const int blue = ((i & 1) != 0 ? 42 : 0) + bright;
  return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
          static_cast<std::uint8_t>(blue)};
}

// Hue `step` (0-23) around the colour wheel from blue through magenta, red, yellow,
// green and cyan, with every component between `low` and `high`.
constexpr Rgb HueColour(int step, int low, int high) {
  const int t = step % 4;
  const auto up = static_cast<std::uint8_t>(low + (high - low) * t / 4);
  const auto down = static_cast<std::uint8_t>(high - (high - low) * t / 4);
  const auto lo = static_cast<std::uint8_t>(low);
  const auto hi = static_cast<std::uint8_t>(high);
  switch (step / 4) {
    case 0:
      return {up, lo, hi};
    case 1:
      return {hi, lo, down};
    case 2:
      return {hi, up, lo};
    case 3:
      return {down, hi, lo};
    case 4:
      return {lo, hi, up};
    default:
      return {lo, down, hi};
  }
}

// The mode 0x13 palette: 16 CGA colours, 16 greys, then nine rings of 24 hues
// (three brightnesses, each at three saturations), and 8 blacks.
std::array<Rgb, 256> GraphicsPalette() {
  std::array<Rgb, 256> palette{};
  for (int i = 0; i < 16; ++i) palette[i] = CgaColour(i);
  for (int i = 0; i < 16; ++i) {
    const auto grey = static_cast<std::uint8_t>((i * 63 + 7) / 15);
    palette[16 + i] = {grey, grey, grey};
  }
  int index = 32;
  for (const int high : {63, 28, 16}) {
    for (const int low : {0, high / 2, high * 5 / 7}) {
      for (int step = 0; step < 24; ++step) palette[index++] = HueColour(step, low, high);
    }
  }
  return palette;
}

// Loads colours through the DAC ports, as the BIOS does, from index `first` on.
template <std::size_t N>
void LoadDac(VgaCard& vga, std::uint8_t first, const std::array<Rgb, N>& colours) {
  VgaWriteDacIndex(vga, first);
  for (const Rgb& colour : colours) {
    for (const std::uint8_t component : colour) VgaWriteDacData(vga, component);
  }
}

int ConsoleColumns(const VgaCard& vga) {
  return vga.mode == kGraphicsMode ? kGraphicsColumns : kTextColumns;
}

void ClearTextMemory(VgaCard& vga) {
  for (std::size_t i = 0; i < vga.text_memory.size(); i += 2) {
    vga.text_memory[i] = ' ';
    vga.text_memory[i + 1] = kTextAttribute;
  }
}

// The console's screen moves up one row of cells; the new bottom row is blank.
void ScrollConsoleUp(VgaCard& vga) {
  if (vga.mode == kGraphicsMode) {
    constexpr int kRowBytes = kGraphicsWidth * kCellSize;
    constexpr int kScreenBytes = kRowBytes * kConsoleRows;
    auto screen = vga.graphics_memory.begin();
    std::copy(screen + kRowBytes, screen + kScreenBytes, screen);
    std::fill(screen + kScreenBytes - kRowBytes, screen + kScreenBytes, 0);
  } else {
    constexpr int kRowBytes = kTextColumns * 2;
    constexpr int kScreenBytes = kRowBytes * kConsoleRows;
    auto screen = vga.text_memory.begin();
    std::copy(screen + kRowBytes, screen + kScreenBytes, screen);
    for (int i = kScreenBytes - kRowBytes; i < kScreenBytes; i += 2) {
      vga.text_memory[i] = ' ';
      vga.text_memory[i + 1] = kTextAttribute;
    }
  }
}

void LineFeed(VgaCard& vga) {
  if (vga.cursor_row + 1 < kConsoleRows) {
    ++vga.cursor_row;
  } else {
    ScrollConsoleUp(vga);
  }
}

// One 8 x 8 cell of the graphics screen: glyph pixels in the teletype colour, the
// rest colour 0. Only codes 0-127 are in the ROM; the others draw as blank cells.
void DrawGlyphCell(VgaCard& vga, const Rom& rom, std::uint8_t character) {
  const int left = vga.cursor_column * kCellSize;
  const int top = vga.cursor_row * kCellSize;
  for (int r = 0; r < kCellSize; ++r) {
    const std::uint8_t bits = RomGlyphRow(rom, character, r);
    for (int c = 0; c < kCellSize; ++c) {
      const bool lit = (bits & (0x80 >> c)) != 0;
      vga.graphics_memory[(top + r) * kGraphicsWidth + left + c] = lit ? kTeletypeColour : 0;
    }
  }
}

}  // namespace

void VgaSetMode(VgaCard& vga, std::uint8_t mode) {
  if (mode == kGraphicsMode) {
    vga.mode = mode;
    vga.graphics_memory.fill(0);
    static const std::array<Rgb, 256> kGraphicsPalette = GraphicsPalette();
    LoadDac(vga, 0, kGraphicsPalette);
  } else if (mode == kTextMode) {
    vga.mode = mode;
    ClearTextMemory(vga);
    std::array<Rgb, 16> text_colours{};
    for (int i = 0; i < 16; ++i) text_colours[i] = CgaColour(i);
    LoadDac(vga, 0, text_colours);
  } else {
    // Other modes are not emulated: the card stays as it is.
    return;
  }
  vga.dac_component = 0;
  vga.cursor_row = 0;
  vga.cursor_column = 0;
}

void VgaWriteDacIndex(VgaCard& vga, std::uint8_t index) {
  vga.dac_write_index = index;
  vga.dac_component = 0;
}

void VgaWriteDacData(VgaCard& vga, std::uint8_t value) {
  vga.dac_latch[vga.dac_component] = value & 0x3F;
  if (++vga.dac_component < 3) return;
  std::copy(vga.dac_latch.begin(), vga.dac_latch.end(), vga.dac.begin() + vga.dac_write_index * 3);
  vga.dac_component = 0;
  ++vga.dac_write_index;
}

void VgaTeletype(VgaCard& vga, const Rom& rom, std::uint8_t character) {
  switch (character) {
    case 0x07:  // bell: a beep, nothing on the screen
      return;
    case 0x08:  // backspace
      if (vga.cursor_column > 0) --vga.cursor_column;
      return;
    case 0x0A:
      LineFeed(vga);
      return;
    case 0x0D:
      vga.cursor_column = 0;
      return;
    default:
      break;
  }
  if (vga.mode == kGraphicsMode) {
    DrawGlyphCell(vga, rom, character);
  } else {
    const int cell = (vga.cursor_row * kTextColumns + vga.cursor_column) * 2;
    vga.text_memory[cell] = character;
    vga.text_memory[cell + 1] = kTextAttribute;
  }
  if (++vga.cursor_column == ConsoleColumns(vga)) {
    vga.cursor_column = 0;
    LineFeed(vga);
  }
}

}  // namespace pc
