// The BIOS keyboard buffer: a ring of 16 slots that holds up to 15 keys.
#pragma once

#include <array>
#include <optional>

#include "pc/keys.h"

namespace pc {

struct KeyboardBuffer {
  static constexpr int kCapacity = 15;
  std::array<PcKey, kCapacity + 1> slots{};
  int head = 0;  // next key to take
  int tail = 0;  // next free slot
};

// Adds a key; a full buffer drops it and returns false.
bool KeyboardBufferPut(KeyboardBuffer& buffer, PcKey key);
std::optional<PcKey> KeyboardBufferPeek(const KeyboardBuffer& buffer);
std::optional<PcKey> KeyboardBufferTake(KeyboardBuffer& buffer);
void KeyboardBufferClear(KeyboardBuffer& buffer);
int KeyboardBufferCount(const KeyboardBuffer& buffer);

}  // namespace pc
