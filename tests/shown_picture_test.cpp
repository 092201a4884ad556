/*
 * Checks the path from a video card's state through the mailbox to the picture shown. The tests
 * alter the card's memory or palette, post it, and look at what Update returns, which rows are
 * marked as changed and which colours the view gives. The fixture's card and shown picture live
 * through a test, so each update is compared with the one before.
 */
#include "linux_host/window/shown_picture.h"

#include <gtest/gtest.h>

#include "pc/picture.h"
#include "pc/vga_card.h"

namespace host {
namespace {

class ShownPictureTest : public testing::Test {
 protected:
  ShownPictureTest() {
    pc::RomInit(rom_);
    vga_.mode = 0x13;
  }

  // True when the update found something new to show.
  bool PostAndUpdate() {
    mailbox_.Post(vga_);
    return shown_.Update(mailbox_, rom_);
  }
  // The colour the view shows at picture pixel `index` of mode 0x13.
  std::array<std::uint8_t, 3> ShownColour(std::size_t index) const {
    const PictureView view = shown_.view();
    // The palette holds three bytes for each colour, so pixel value 42 starts at byte 126.
    const std::size_t entry = view.pixels[index] * std::size_t{3};
    return {(*view.palette)[entry], (*view.palette)[entry + 1], (*view.palette)[entry + 2]};
  }

  pc::VgaCard vga_;
  pc::Rom rom_;
  PictureMailbox mailbox_;
  ShownPicture shown_;
};

TEST_F(ShownPictureTest, ShowsWhatChangedInModeThirteen) {
  EXPECT_TRUE(PostAndUpdate());  // the mode: every row
  EXPECT_TRUE(shown_.changed().test(0) && shown_.changed().test(199));
  // One pixel in row 185, so that row alone must be marked.
  vga_.graphics_memory[185 * 320 + 4] = 7;
  EXPECT_TRUE(PostAndUpdate());
  EXPECT_EQ(shown_.changed().count(), 1u);
  EXPECT_TRUE(shown_.changed().test(185));
  EXPECT_FALSE(PostAndUpdate());  // nothing new
}

TEST_F(ShownPictureTest, AChangeOfThePaletteAloneShows) {
  // The closing fade: the pixels stay, every colour goes to white and to black.
  vga_.graphics_memory[100 * 320 + 10] = 42;
  ASSERT_TRUE(PostAndUpdate());
  const std::array<std::uint8_t, 3> black{0, 0, 0};
  EXPECT_EQ(ShownColour(100 * 320 + 10), black);
  // Each level differs from the one before, starting from black, so every round must count as a
  // change.
  for (const std::uint8_t level : {63, 31, 0}) {
    vga_.dac[42 * 3] = vga_.dac[42 * 3 + 1] = vga_.dac[42 * 3 + 2] = level;
    EXPECT_TRUE(PostAndUpdate()) << int{level};
    const std::uint8_t shown = pc::DacTo8Bit(level);
    EXPECT_EQ(ShownColour(100 * 320 + 10), (std::array<std::uint8_t, 3>{shown, shown, shown}))
        << int{level};
  }
}

TEST_F(ShownPictureTest, TheTextScreenIsDrawnAgainWhenItsPaletteChanges) {
  vga_.mode = 0x03;
  vga_.text_memory[0] = 'A';
  vga_.text_memory[1] = 0x07;
  ASSERT_TRUE(PostAndUpdate());
  EXPECT_EQ(shown_.view().size, (Size{640, 400}));
  // A new red level for colour 7, the letter's foreground; the text memory stays as it was.
  vga_.dac[7 * 3] = 10;
  EXPECT_TRUE(PostAndUpdate());
  EXPECT_TRUE(shown_.changed().test(0) && shown_.changed().test(399));
}

}  // namespace
}  // namespace host
