/*
 * Checks how a mailbox hands a VGA screen from the side that posts to the side that takes. Each
 * test alters the card's memory directly, posts it, and looks at the changes the take reports, in
 * several tests also at the taken copy. Card, mailbox and taken picture last for a whole test, so
 * later steps build on what earlier posts and takes left behind. The last test follows the
 * descriptor that tells a waiting taker there is something to fetch.
 */
#include "linux_host/window/picture_mailbox.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>

namespace host {
namespace {

class PictureMailboxTest : public testing::Test {
 protected:
  PictureChanges PostAndTake() {
    mailbox_.Post(vga_);
    return mailbox_.TakeInto(taken_);
  }
  // The three-iterator std::equal walks the length of the taken arrays, so the card's memories
  // must be at least that long; what lies beyond is not compared.
  void ExpectTakenAsShown() {
    EXPECT_EQ(taken_.mode, vga_.mode);
    EXPECT_TRUE(
        std::equal(taken_.pixels.begin(), taken_.pixels.end(), vga_.graphics_memory.begin()));
    EXPECT_EQ(taken_.dac, vga_.dac);
    EXPECT_TRUE(std::equal(taken_.text.begin(), taken_.text.end(), vga_.text_memory.begin()));
  }

  pc::VgaCard vga_;
  PictureMailbox mailbox_;
  pc::Picture taken_;
};

TEST_F(PictureMailboxTest, AnUnchangedScreenIsNotPosted) {
  EXPECT_FALSE(mailbox_.Post(vga_));
  EXPECT_FALSE(mailbox_.TakeInto(taken_).Any());
}

TEST_F(PictureMailboxTest, NamesTheRowsThatChanged) {
  // The mode change is posted and taken first, so that the second take can show pixel changes
  // alone.
  vga_.mode = 0x13;
  EXPECT_TRUE(PostAndTake().mode);
  // The first pixel of row 185 and the last of row 192: an offset divided wrongly into rows would
  // name a neighbour.
  vga_.graphics_memory[185 * 320] = 5;
  vga_.graphics_memory[192 * 320 + 319] = 6;
  const PictureChanges changes = PostAndTake();
  RowSet expected;
  expected.set(185);
  expected.set(192);
  EXPECT_EQ(changes.rows, expected);
  EXPECT_FALSE(changes.palette || changes.mode || changes.text);
  ExpectTakenAsShown();
}

TEST_F(PictureMailboxTest, ChangesAddUpUntilTaken) {
  vga_.graphics_memory[10 * 320] = 1;
  mailbox_.Post(vga_);
  vga_.graphics_memory[20 * 320] = 2;
  vga_.dac[3] = 63;
  mailbox_.Post(vga_);
  vga_.graphics_memory[10 * 320] = 0;  // back as it was: still a change since the take
  mailbox_.Post(vga_);
  const PictureChanges changes = mailbox_.TakeInto(taken_);
  EXPECT_TRUE(changes.rows.test(10));
  EXPECT_TRUE(changes.rows.test(20));
  EXPECT_EQ(changes.rows.count(), 2u);
  EXPECT_TRUE(changes.palette);
  ExpectTakenAsShown();
  // The take above emptied the collected changes, so without another post there is nothing to
  // report.
  EXPECT_FALSE(mailbox_.TakeInto(taken_).Any());
}

TEST_F(PictureMailboxTest, TheTextScreenAndPaletteAreChanges) {
  vga_.text_memory[0] = 'A';
  PictureChanges changes = PostAndTake();
  EXPECT_TRUE(changes.text);
  EXPECT_FALSE(changes.rows.any() || changes.palette);
  // Byte 767, the last of the DAC: a comparison that stopped short would miss it.
  vga_.dac[255 * 3 + 2] = 1;
  changes = PostAndTake();
  EXPECT_TRUE(changes.palette);
  EXPECT_FALSE(changes.text);
  ExpectTakenAsShown();
}

bool Readable(int fd) {
  // The zero timeout makes poll report the present state without blocking.
  pollfd wake{fd, POLLIN, 0};
  return poll(&wake, 1, 0) == 1 && (wake.revents & POLLIN) != 0;
}

TEST_F(PictureMailboxTest, APostWithChangesWakesTheTakerUntilItTakes) {
  ASSERT_GE(mailbox_.wake_fd(), 0);
  EXPECT_FALSE(mailbox_.Post(vga_));
  EXPECT_FALSE(Readable(mailbox_.wake_fd()));
  vga_.graphics_memory[0] = 1;
  mailbox_.Post(vga_);
  // Two posts go before one take, which must end the wake however many posts raised it.
  vga_.graphics_memory[0] = 2;
  mailbox_.Post(vga_);
  EXPECT_TRUE(Readable(mailbox_.wake_fd()));
  mailbox_.TakeInto(taken_);
  EXPECT_FALSE(Readable(mailbox_.wake_fd()));
  // A take with nothing new leaves it as it is; the next change wakes again.
  mailbox_.TakeInto(taken_);
  EXPECT_FALSE(Readable(mailbox_.wake_fd()));
  vga_.dac[0] = 9;
  mailbox_.Post(vga_);
  EXPECT_TRUE(Readable(mailbox_.wake_fd()));
}

}  // namespace
}  // namespace host
