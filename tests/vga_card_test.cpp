/*
 * Drives the emulated VGA card through its free functions and then reads the card's own fields to
 * see the effect. The tests go from the DAC's three-step colour writes to mode sets, teletype
 * output, I/O ports and the two memory segments. Many first put the card in a dirty state, since a
 * clear or a reload would not show on a card that is already blank.
 */
#include "pc/vga_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "pc/retrace.h"
#include "pc/rom.h"
#include "pc/rom_font.h"

namespace pc {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// GoogleTest builds a new fixture for each test, so no card state passes from one to the next. The
// members are made before the constructor body runs, so RomInit already has its Rom.
class VgaCardTest : public ::testing::Test {
 protected:
  VgaCardTest() { RomInit(*rom_); }

  // The DAC holds three bytes per colour, red first: colour 7 is bytes 21 to 23.
  Rgb Colour(int index) const {
    return {vga_->dac[index * 3], vga_->dac[index * 3 + 1], vga_->dac[index * 3 + 2]};
  }
  // Leaves the write index one past `index`, as three data writes complete a colour.
  void WriteColour(std::uint8_t index, Rgb colour) {
    VgaWriteDacIndex(*vga_, index);
    for (const std::uint8_t c : colour) VgaWriteDacData(*vga_, c);
  }
  // The cursor stays where the last character left it, so successive calls continue the same text.
  void Type(std::string_view text) {
    for (const char c : text) VgaTeletype(*vga_, *rom_, static_cast<std::uint8_t>(c));
  }
  // The 8 x 8 cell at text position (column, row) of the mode 0x13 screen matches
  // glyph `character` of the ROM font: glyph pixels 15, the rest 0.
  void ExpectGlyphCell(int column, int row, std::uint8_t character) const {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        // A glyph is eight bytes, one per row from the top, with bit 7 as the leftmost pixel.
        const bool lit = (kRomFont[character * 8 + r] & (0x80 >> c)) != 0;
        // Rows are 320 bytes apart, so cell (1, 0) starts at offset 8 and cell (0, 1) at 8 * 320 =
        // 2560.
        EXPECT_EQ(vga_->graphics_memory[(row * 8 + r) * 320 + column * 8 + c], lit ? 15 : 0)
            << "glyph " << int{character} << " row " << r << " column " << c;
      }
    }
  }
  // Each of the 80 cells in a row takes two bytes, character then attribute: cell (1, 1) has its
  // character at 162 and its attribute at 163.
  std::uint8_t TextCharacter(int column, int row) const {
    return vga_->text_memory[(row * 80 + column) * 2];
  }
  std::uint8_t TextAttribute(int column, int row) const {
    return vga_->text_memory[(row * 80 + column) * 2 + 1];
  }

  std::unique_ptr<VgaCard> vga_ = std::make_unique<VgaCard>();
  std::unique_ptr<Rom> rom_ = std::make_unique<Rom>();
};

TEST_F(VgaCardTest, DacSetsAColourOnlyAfterItsBlueComponent) {
  VgaWriteDacIndex(*vga_, 7);
  VgaWriteDacData(*vga_, 10);
  VgaWriteDacData(*vga_, 20);
  // Red and green are held back until blue arrives, so no half-written colour can be seen.
  EXPECT_EQ(Colour(7), (Rgb{0, 0, 0}));
  VgaWriteDacData(*vga_, 30);
  EXPECT_EQ(Colour(7), (Rgb{10, 20, 30}));
  EXPECT_EQ(vga_->dac_write_index, 8);
}

TEST_F(VgaCardTest, DacIndexMovesOnAfterEachColourAndWrapsAfter255) {
  VgaWriteDacIndex(*vga_, 254);
  // Nine bytes make three colours, for 254, 255 and, after the wrap, 0. The index then rests at 1.
  for (const std::uint8_t c : {1, 2, 3, 4, 5, 6, 7, 8, 9}) VgaWriteDacData(*vga_, c);
  EXPECT_EQ(Colour(254), (Rgb{1, 2, 3}));
  EXPECT_EQ(Colour(255), (Rgb{4, 5, 6}));
  EXPECT_EQ(Colour(0), (Rgb{7, 8, 9}));
  EXPECT_EQ(vga_->dac_write_index, 1);
}

TEST_F(VgaCardTest, DacIndexWriteStartsAgainAtRed) {
  VgaWriteDacIndex(*vga_, 3);
  VgaWriteDacData(*vga_, 50);
  VgaWriteDacData(*vga_, 51);
  // The new index throws away the two components waiting for colour 3. If they were kept, the next
  // byte would complete a colour with 50 and 51 in it.
  VgaWriteDacIndex(*vga_, 4);
  for (const std::uint8_t c : {1, 2, 3}) VgaWriteDacData(*vga_, c);
  EXPECT_EQ(Colour(3), (Rgb{0, 0, 0}));
  EXPECT_EQ(Colour(4), (Rgb{1, 2, 3}));
}

TEST_F(VgaCardTest, DacKeepsSixBitsOfEachComponent) {
  // The upper two bits are cut off; the value is neither scaled nor clamped. 0x40 therefore
  // becomes 0, while 0xFF and 0x7F both become 63.
  WriteColour(9, {0xFF, 0x40, 0x7F});
  EXPECT_EQ(Colour(9), (Rgb{63, 0, 63}));
}

TEST_F(VgaCardTest, GraphicsModeClearsTheFramebufferAndLoadsAPalette) {
  vga_->graphics_memory.fill(0x5A);
  vga_->cursor_row = 4;
  vga_->cursor_column = 9;
  VgaSetMode(*vga_, 0x13);
  EXPECT_EQ(vga_->mode, 0x13);
  EXPECT_TRUE(std::all_of(vga_->graphics_memory.begin(), vga_->graphics_memory.end(),
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(vga_->cursor_row, 0);
  EXPECT_EQ(vga_->cursor_column, 0);
  EXPECT_EQ(Colour(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Colour(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(Colour(6), (Rgb{42, 21, 0}));
  EXPECT_EQ(Colour(15), (Rgb{63, 63, 63}));
  EXPECT_EQ(Colour(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(Colour(31), (Rgb{63, 63, 63}));
  // Colours 16 to 31 climb from black to white; each step must raise red, the one component
  // compared here.
  for (int i = 17; i <= 31; ++i) EXPECT_GT(Colour(i)[0], Colour(i - 1)[0]) << i;
  EXPECT_EQ(Colour(32), (Rgb{0, 0, 63}));  // the first hue ring starts at blue
  EXPECT_EQ(Colour(40), (Rgb{63, 0, 0}));  // and reaches red after a third
  // These 216 colours are nine rings of 24 hues, a third of a ring being the 8 steps from 32 to
  // 40.
  for (int i = 32; i <= 247; ++i) {
    const Rgb c = Colour(i);
    EXPECT_GT(std::max({c[0], c[1], c[2]}), 0) << "hue " << i << " is black";
  }
}

TEST_F(VgaCardTest, ModeSetResetsTheDacStep) {
  for (const std::uint8_t mode : {0x13, 0x03}) {
    VgaWriteDacIndex(*vga_, 20);
    // One component is left waiting. Had the mode set kept that step, a program's next data byte
    // would be taken as green instead of red.
    VgaWriteDacData(*vga_, 1);
    VgaSetMode(*vga_, mode);
    EXPECT_EQ(vga_->dac_component, 0) << "mode " << int{mode};
  }
}

TEST_F(VgaCardTest, TextModeClearsTheScreenAndLoadsTheTextColours) {
  vga_->text_memory.fill(0x41);
  // Colour 2 is spoilt first, so that its green below can only come from the mode set.
  WriteColour(2, {1, 1, 1});
  vga_->cursor_row = 3;
  VgaSetMode(*vga_, 0x03);
  EXPECT_EQ(vga_->mode, 0x03);
  // Steps by two because characters and attributes alternate; a blank cell is a space with
  // attribute 0x07, not two zero bytes.
  for (std::size_t i = 0; i < vga_->text_memory.size(); i += 2) {
    ASSERT_EQ(vga_->text_memory[i], ' ') << i;
    ASSERT_EQ(vga_->text_memory[i + 1], 0x07) << i;
  }
  EXPECT_EQ(Colour(2), (Rgb{0, 42, 0}));
  EXPECT_EQ(Colour(7), (Rgb{42, 42, 42}));
  EXPECT_EQ(vga_->cursor_row, 0);
  EXPECT_EQ(vga_->cursor_column, 0);
}

TEST_F(VgaCardTest, UnknownModeLeavesTheCardAsItIs) {
  VgaSetMode(*vga_, 0x13);
  // A marked pixel shows whether the refused mode cleared the screen on its way out.
  vga_->graphics_memory[100] = 9;
  VgaSetMode(*vga_, 0x12);
  EXPECT_EQ(vga_->mode, 0x13);
  EXPECT_EQ(vga_->graphics_memory[100], 9);
}

TEST_F(VgaCardTest, TeletypeDrawsRomGlyphsInGraphicsMode) {
  VgaSetMode(*vga_, 0x13);
  // Fills the eight pixel lines of text row 0. Drawing only the lit pixels would leave 0x33 around
  // the glyphs and fail the cell checks.
  std::fill_n(vga_->graphics_memory.begin(), 320 * 8, 0x33);  // the cells must be repainted
  Type("^C\r\n");
  ExpectGlyphCell(0, 0, '^');
  ExpectGlyphCell(1, 0, 'C');
  EXPECT_EQ(vga_->graphics_memory[16], 0x33);  // the third cell is untouched
  EXPECT_EQ(vga_->cursor_row, 1);
  EXPECT_EQ(vga_->cursor_column, 0);
}

TEST_F(VgaCardTest, TeletypeWritesCellsInTextMode) {
  VgaSetMode(*vga_, 0x03);
  Type("ab\r\n^C\r\n");
  EXPECT_EQ(TextCharacter(0, 0), 'a');
  EXPECT_EQ(TextCharacter(1, 0), 'b');
  EXPECT_EQ(TextCharacter(0, 1), '^');
  EXPECT_EQ(TextCharacter(1, 1), 'C');
  EXPECT_EQ(TextAttribute(1, 1), 0x07);
  EXPECT_EQ(TextCharacter(2, 1), ' ');
  EXPECT_EQ(vga_->cursor_row, 2);
  EXPECT_EQ(vga_->cursor_column, 0);
}

TEST_F(VgaCardTest, TeletypeWrapsAtTheEndOfARow) {
  struct Case {
    std::uint8_t mode;
    int columns;
  };
  // The wrap comes with the character that fills the last column, not with the one after it: 39
  // characters leave the cursor at column 39, and the 40th moves it to row 1. Text mode runs last
  // because the check after the loop reads its screen.
  for (const Case& c : {Case{0x13, 40}, Case{0x03, 80}}) {
    VgaSetMode(*vga_, c.mode);
    Type(std::string(c.columns - 1, 'x'));
    EXPECT_EQ(vga_->cursor_column, c.columns - 1) << "mode " << int{c.mode};
    Type("y");
    EXPECT_EQ(vga_->cursor_row, 1) << "mode " << int{c.mode};
    EXPECT_EQ(vga_->cursor_column, 0) << "mode " << int{c.mode};
  }
  EXPECT_EQ(TextCharacter(79, 0), 'y');
}

TEST_F(VgaCardTest, LineFeedOnTheLastRowScrollsTheScreenUp) {
  VgaSetMode(*vga_, 0x03);
  Type("top\r\nnext");
  // The cursor is set by hand on the last of the 25 rows, so that a single line feed has to
  // scroll. "top" is lost, "next" moves from row 1 to row 0, and "end" from row 24 to row 23.
  vga_->cursor_row = 24;
  vga_->cursor_column = 0;
  Type("end\n");
  EXPECT_EQ(vga_->cursor_row, 24);
  EXPECT_EQ(TextCharacter(0, 0), 'n');
  EXPECT_EQ(TextCharacter(0, 23), 'e');
  EXPECT_EQ(TextCharacter(0, 24), ' ');

  VgaSetMode(*vga_, 0x13);
  Type("A\r\nZ");
  vga_->cursor_row = 24;
  vga_->cursor_column = 0;
  Type("B\n");
  ExpectGlyphCell(0, 0, 'Z');
  ExpectGlyphCell(0, 23, 'B');
  for (int i = 0; i < 320 * 8; ++i) {
    ASSERT_EQ(vga_->graphics_memory[24 * 8 * 320 + i], 0) << i;  // the new row is blank
  }
}

TEST_F(VgaCardTest, CarriageReturnBackspaceAndBellMoveOnlyTheCursor) {
  VgaSetMode(*vga_, 0x03);
  // Three letters bring the cursor to column 3 and two backspaces take it to 1. Backspace erases
  // nothing: the c is still there at the end.
  Type("abc\b\b");
  EXPECT_EQ(vga_->cursor_column, 1);
  Type("\a");
  EXPECT_EQ(vga_->cursor_column, 1);
  Type("\r");
  EXPECT_EQ(vga_->cursor_column, 0);
  EXPECT_EQ(TextCharacter(2, 0), 'c');
  EXPECT_EQ(TextCharacter(3, 0), ' ');
}

TEST_F(VgaCardTest, DacPortsSetAColourAsTheDirectCallsDo) {
  VgaWritePort(*vga_, 0x3C8, 40);
  // One index write serves both colours, as the index moves on by itself after the third byte.
  for (const std::uint8_t c : {1, 2, 3, 4, 5, 6}) VgaWritePort(*vga_, 0x3C9, c);
  EXPECT_EQ(Colour(40), (Rgb{1, 2, 3}));
  EXPECT_EQ(Colour(41), (Rgb{4, 5, 6}));
}

// Only the write index, the data port and the input status belong to the card
// here; the read index (0x3C7) and the PEL mask (0x3C6) are not emulated, and
// other devices' ports are handed to the card too: writes to them change
// nothing, reads give 0xFF.
TEST_F(VgaCardTest, CardTakesOnlyItsEmulatedPorts) {
  // Makes colour 0 differ from the zeros written below, and leaves the write index at 1.
  WriteColour(0, {9, 9, 9});
  const VgaCard before = *vga_;
  for (const std::uint16_t port : {0x3C6, 0x3C7, 0x3D4, 0x3DB, 0x60, 0xFFFF}) {
    VgaWritePort(*vga_, port, 0x00);
    // Read during a retrace, so a port mistaken for the input status would give 0x08 instead of
    // 0xFF.
    EXPECT_EQ(VgaReadPort(*vga_, port, RetraceStartTime(1)), 0xFF) << std::hex << port;
  }
  EXPECT_EQ(vga_->dac, before.dac);
  EXPECT_EQ(vga_->dac_write_index, 1);
  EXPECT_EQ(vga_->dac_component, before.dac_component);
  // The data port takes writes only; reading it gives the same 0xFF as a port that is not
  // emulated.
  EXPECT_EQ(VgaReadPort(*vga_, 0x3C9, 0), 0xFF);
}

TEST_F(VgaCardTest, InputStatusShowsTheRetraceForTwoLinesOfEachFrame) {
  // The first dot of the retrace counts as inside it and the dot two lines later as outside. Frame
  // 1000 shows that the pattern still holds far from power-on.
  const struct {
    Dots time;
    std::uint8_t status;
  } cases[] = {
      {0, 0x00},
      {RetraceStartTime(1) - 1, 0x00},
      {RetraceStartTime(1), 0x08},
      {RetraceStartTime(1) + 2 * kDotsPerLine - 1, 0x08},
      {RetraceStartTime(1) + 2 * kDotsPerLine, 0x00},
      {RetraceStartTime(1000) + kDotsPerLine, 0x08},
      {1000 * kDotsPerFrame, 0x00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VgaReadPort(*vga_, 0x3DA, c.time), c.status) << "at dot " << c.time;
  }
}

TEST_F(VgaCardTest, MemoryOfBothSegmentsAndNothingPastTheTextMemory) {
  VgaWriteMemory(*vga_, 0xA000, 0xFFFF, 7);
  VgaWriteMemory(*vga_, 0xB800, 0x7FFF, 8);
  // Text memory ends at 0x7FFF, so this write is dropped instead of wrapping to the start or
  // running on.
  VgaWriteMemory(*vga_, 0xB800, 0x8000, 9);
  EXPECT_EQ(vga_->graphics_memory[0xFFFF], 7);
  EXPECT_EQ(VgaReadMemory(*vga_, 0xA000, 0xFFFF), 7);
  EXPECT_EQ(VgaReadMemory(*vga_, 0xB800, 0x7FFF), 8);
  EXPECT_EQ(VgaReadMemory(*vga_, 0xB800, 0x8000), 0);
  // Other segments are handed to the card too: it drops writes, reads 0.
  const VgaCard before = *vga_;
  // 0xA001:0x0010 is linear address 0xA0020, within the graphics window of a real PC. The card
  // goes by the segment value alone and ignores it.
  for (const std::uint16_t segment : {0x0000, 0x9FFF, 0xA001, 0xB000, 0xF000}) {
    VgaWriteMemory(*vga_, segment, 0x0010, 5);
    EXPECT_EQ(VgaReadMemory(*vga_, segment, 0x0010), 0) << std::hex << segment;
  }
  EXPECT_EQ(vga_->graphics_memory, before.graphics_memory);
  EXPECT_EQ(vga_->text_memory, before.text_memory);
}

}  // namespace
}  // namespace pc
