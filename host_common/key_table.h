// The keys a host knows by name: the name `--key` takes, and the key's place on
// the keyboard as a USB HID usage (keyboard page), which SDL's scancodes are,
// and as a browser's KeyboardEvent.code names it. One row per key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/keys.h"

namespace host_common {

struct NamedKey {
  pc::BaseKey key;
  std::string_view name;
  std::uint16_t usage;
  std::string_view dom_code;
};

// In the order --help lists them; every pc::BaseKey once.
std::span<const NamedKey> NamedKeys();

// The row of `name` (lower case), of the place `usage` or of `dom_code`.
const NamedKey* KeyNamed(std::string_view name);
const NamedKey* KeyAtUsage(std::uint16_t usage);
const NamedKey* KeyAtDomCode(std::string_view dom_code);

}  // namespace host_common
