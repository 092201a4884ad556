// PC keys: what a key press puts into the BIOS keyboard buffer.
#pragma once

#include <cstdint>
#include <optional>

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

// A key press as the machine takes it: an ordinary key, or the break key (Ctrl-Break).
struct KeyInput {
  bool is_break = false;
  PcKey key;  // when not a break
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

}  // namespace pc
