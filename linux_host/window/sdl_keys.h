// The window's keyboard: what a key press in the window means to the host, and the
// PC key it stands for. SDL scancodes name physical keys, like PC scan codes do, so
// the keys map by position (the US layout a PC BIOS knows).
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <optional>

#include "host_common/key_places.h"
#include "pc/keys.h"

namespace host {

// The PC key at the position of `scancode` (SDL's scancodes are the places' USB
// HID usages), with Num Lock as host_common::MapUsage has it.
std::optional<host_common::MappedKey> MapScancode(SDL_Scancode scancode, bool num_lock);

struct KeyAction {
  enum class Kind {
    kNone,              // modifiers alone, keys a PC keyboard lacks, hotkey repeats
    kPress,             // `key` goes into the BIOS buffer
    kBreak,             // Ctrl+Pause: Ctrl-Break on a PC keyboard
    kToggleFullscreen,  // Alt+Enter, taken by the host
    kScreenshot,        // Ctrl+F5, taken by the host
    kRecord,            // Ctrl+F7: start or stop a recording, taken by the host
  } kind = Kind::kNone;
  pc::PcKey key;
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// What a key-down event does; `repeat` is set for the key repeat of a held key,
// which types again like a PC's typematic repeat.
KeyAction DecideKeyDown(SDL_Scancode scancode, SDL_Keymod modifiers, bool repeat);

}  // namespace host
