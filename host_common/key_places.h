// A key press at a place on the keyboard, as every host's keyboard turns it into
// a PC key: places by their USB HID usage (key_table.h), the keypad's by Num
// Lock, letters by Caps Lock, as a PC BIOS does with the US layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keys.h"

namespace host_common {

// The PC key at a place; `shifted` is set for keypad keys that are a shifted
// main key ("+" is shift+"=").
struct MappedKey {
  pc::BaseKey key;
  bool shifted = false;
};

// The named keys at their places, and the keypad's and the ISO keyboard's
// extra keys: the keypad gives digits with Num Lock and cursor keys without.
std::optional<MappedKey> MapUsage(std::uint16_t usage, bool num_lock);

// The usage of the place a browser's KeyboardEvent.code names.
std::optional<std::uint16_t> UsageOfDomCode(std::string_view dom_code);

// The buffer entry for `mapped` pressed with `held`; Caps Lock turns shift
// round for letters only. Nothing for combinations the BIOS drops.
std::optional<pc::PcKey> PressMapped(MappedKey mapped, pc::Modifiers held, bool caps_lock);

}  // namespace host_common
