// The page's keyboard: what a key press in the browser means to the page, and the
// PC key it stands for. KeyboardEvent.code names the physical key, like a PC scan
// code does, so keys map by position (the US layout a PC BIOS knows).
#pragma once

#include <optional>
#include <string_view>

#include "host_common/key_places.h"
#include "pc/keys.h"

namespace web {

// A key-down event as the browser reports it: `code` names the key's place
// ("KeyA", "Numpad7"), `key` what it types ("a", "Home"), which tells Num Lock
// and Caps Lock apart.
struct DomKeyDown {
  std::string_view code;
  std::string_view key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool repeat = false;
};

struct PageKeyAction {
  enum class Kind {
    kNone,              // modifiers alone, keys a PC keyboard lacks, hotkey repeats
    kPress,             // `key` goes into the BIOS buffer
    kBreak,             // Ctrl+Pause: Ctrl-Break on a PC keyboard
    kToggleFullscreen,  // Alt+Enter, taken by the page
  } kind = Kind::kNone;
  pc::PcKey key;
  friend bool operator==(const PageKeyAction&, const PageKeyAction&) = default;
};

// The PC key at the place `code` names; keypad keys give digits when `key` is a
// digit (Num Lock on) and cursor keys otherwise, as host_common::MapUsage has it.
std::optional<host_common::MappedKey> MapDomCode(std::string_view code, std::string_view key);

PageKeyAction DecideKeyDown(const DomKeyDown& event);

}  // namespace web
