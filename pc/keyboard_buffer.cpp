/*
 * Keeps a first-in, first-out ring in the caller's struct: keys enter at tail and leave at head,
 * equal indices mean empty, and both indices wrap from slot 15 back to 0.
 */
#include "pc/keyboard_buffer.h"

namespace pc {
namespace {

constexpr int kSlots = KeyboardBuffer::kCapacity + 1;

int NextSlot(int slot) {
  return (slot + 1) % kSlots;
}

}  // namespace

bool KeyboardBufferPut(KeyboardBuffer& buffer, PcKey key) {
  const int next = NextSlot(buffer.tail);
  // One slot always stays free, so that a full ring differs from an empty one.
  if (next == buffer.head) return false;
  buffer.slots[buffer.tail] = key;
  buffer.tail = next;
  return true;
}

std::optional<PcKey> KeyboardBufferPeek(const KeyboardBuffer& buffer) {
  if (buffer.head == buffer.tail) return std::nullopt;
  return buffer.slots[buffer.head];
}

std::optional<PcKey> KeyboardBufferTake(KeyboardBuffer& buffer) {
  const std::optional<PcKey> key = KeyboardBufferPeek(buffer);
  if (key) buffer.head = NextSlot(buffer.head);
  return key;
}

void KeyboardBufferClear(KeyboardBuffer& buffer) {
  buffer.head = buffer.tail;
}

int KeyboardBufferCount(const KeyboardBuffer& buffer) {
  // Adding kSlots keeps the dividend positive once tail has wrapped: head 14 and tail 1 give (1 -
  // 14 + 16) % 16 = 3 keys.
  return (buffer.tail - buffer.head + kSlots) % kSlots;
}

}  // namespace pc
