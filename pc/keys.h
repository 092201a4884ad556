// PC keys: what a key press puts into the BIOS keyboard buffer, and the key names
// that hosts use (`--key 1.5s:shift+a`, the window's keyboard).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// One entry of the BIOS keyboard buffer. Extended keys have code 0.
struct PcKey {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The keys of a PC keyboard that put something into the buffer.
// clang-format off
enum class BaseKey : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Esc, Tab, Backspace,
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Apostrophe, Grave, Backslash,
  Comma, Period, Slash,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
};
// clang-format on

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The buffer entry for a key pressed with modifiers, as a PC BIOS makes it;
// nothing for combinations the BIOS drops.
std::optional<PcKey> TranslateKey(BaseKey key, Modifiers modifiers);

// A named key press: an ordinary key, or the break key (Ctrl-Break).
struct KeyInput {
  bool is_break = false;
  PcKey key;  // when not a break
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// A key name taken apart: modifiers and a key (or Break), whatever the BIOS makes of it.
struct KeyName {
  bool is_break = false;
  BaseKey key = BaseKey::A;  // when not a break
  Modifiers modifiers;
};

// Splits "shift+f1", "ctrl+break", ...; nothing when it names no key.
std::optional<KeyName> SplitKeyName(std::string_view name);

// Parses "a", "shift+f1", "alt+del", "ctrl+break", ...; nothing when unknown or
// when the PC puts nothing into the buffer for it ("ctrl+1", "ctrl+alt+del").
std::optional<KeyInput> ParseKeyName(std::string_view name);

}  // namespace pc
