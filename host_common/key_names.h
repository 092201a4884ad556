// Key names as the hosts take them: `--key 1.5s:shift+a`, the web page's Node
// trace program, and the list of them that --help shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/keys.h"

namespace host_common {

// A key name taken apart: modifiers and a key (or Break), whatever the BIOS makes of it.
struct KeyName {
  bool is_break = false;
  pc::BaseKey key = pc::BaseKey::A;  // when not a break
  pc::Modifiers modifiers;
};

// Splits "shift+f1", "ctrl+break", ... in any case; nothing when it names no key.
std::optional<KeyName> SplitKeyName(std::string_view name);

// Parses "a", "shift+f1", "alt+del", "ctrl+break", ...; nothing when unknown or
// when the PC puts nothing into the buffer for it ("ctrl+1", "ctrl+alt+del").
std::optional<pc::KeyInput> ParseKeyName(std::string_view name);

// Every key name in the key table's order, runs of counted names as one:
// "a-z, 0-9, space, ..., f1-f12, up, ...".
std::string KeyNameList();

}  // namespace host_common
