/*
 * Pins down the keyboard ring buffer: keys leave in the order they came, fifteen fit, and a put
 * into a full buffer returns false and leaves the held keys alone. Each test fills and drains a
 * KeyboardBuffer of its own, so no state passes between tests.
 */
#include "pc/keyboard_buffer.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// Gives a different entry for each i from 0 to 25, so that a lost or misplaced key shows.
PcKey KeyNumber(int i) {
  return {static_cast<std::uint8_t>('a' + i), static_cast<std::uint8_t>(i)};
}

TEST(KeyboardBufferTest, HoldsFifteenKeysAndDropsTheSixteenth) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(KeyboardBufferPut(buffer, KeyNumber(i))) << i;
  EXPECT_FALSE(KeyboardBufferPut(buffer, KeyNumber(15)));
  EXPECT_EQ(KeyboardBufferCount(buffer), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(KeyboardBufferTake(buffer), KeyNumber(i)) << i;
  EXPECT_EQ(KeyboardBufferTake(buffer), std::nullopt);
}

TEST(KeyboardBufferTest, KeepsOrderAcrossTheEndOfTheRing) {
  KeyboardBuffer buffer;
  int next_in = 0;
  int next_out = 0;
  // Three keys in, two out, many times over: the ring wraps several times.
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(KeyboardBufferPut(buffer, KeyNumber(next_in++ % 26)));
    for (int i = 0; i < 2; ++i) ASSERT_EQ(KeyboardBufferTake(buffer), KeyNumber(next_out++ % 26));
  }
  // 36 keys went in and 24 came out, so 12 remain and number 24 is next. The count peaks at 14, so
  // no put meets a full buffer.
  EXPECT_EQ(KeyboardBufferCount(buffer), 12);
  EXPECT_EQ(KeyboardBufferPeek(buffer), KeyNumber(next_out % 26));
}

TEST(KeyboardBufferTest, PeekLeavesTheKeyAndClearEmptiesTheBuffer) {
  KeyboardBuffer buffer;
  EXPECT_EQ(KeyboardBufferPeek(buffer), std::nullopt);
  KeyboardBufferPut(buffer, {0, 0x3B});
  KeyboardBufferPut(buffer, {'x', 0x2D});
  EXPECT_EQ(KeyboardBufferPeek(buffer), (PcKey{0, 0x3B}));
  EXPECT_EQ(KeyboardBufferCount(buffer), 2);
  KeyboardBufferClear(buffer);
  EXPECT_EQ(KeyboardBufferCount(buffer), 0);
  EXPECT_EQ(KeyboardBufferTake(buffer), std::nullopt);
  EXPECT_TRUE(KeyboardBufferPut(buffer, {'y', 0x15}));
  EXPECT_EQ(KeyboardBufferTake(buffer), (PcKey{'y', 0x15}));
}

TEST(KeyboardBufferTest, AFullBufferTakesKeysAgainOnceOneIsTaken) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) KeyboardBufferPut(buffer, KeyNumber(i));
  KeyboardBufferTake(buffer);
  EXPECT_TRUE(KeyboardBufferPut(buffer, KeyNumber(20)));
  EXPECT_FALSE(KeyboardBufferPut(buffer, KeyNumber(21)));
  // Takes keys 1 to 14; key 20 follows only if it joined at the end.
  for (int i = 1; i < 15; ++i) KeyboardBufferTake(buffer);
  EXPECT_EQ(KeyboardBufferTake(buffer), KeyNumber(20));
}

}  // namespace
}  // namespace pc
