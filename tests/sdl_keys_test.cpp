/*
 * Checks how a key press in the window becomes a PC key, with its code and scan code, or an action
 * of the host such as a screenshot. A table of presses goes through DecideKeyDown, which weighs
 * modifiers and repeats. A sweep over SDL's scancodes then goes through MapScancode, to show that
 * no base key is out of reach.
 */
#include "linux_host/window/sdl_keys.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Kind = KeyAction::Kind;

// The code is 0x00 for keys that type no character, such as F1; the scan code then tells them
// apart.
KeyAction Press(std::uint8_t code, std::uint8_t scan) {
  return {Kind::kPress, pc::PcKey{code, scan}};
}
KeyAction Host(Kind kind) {
  return {kind, {}};
}

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  // An int, since joining two KMOD_ values with | gives an int in C++; the test casts it back to
  // SDL_Keymod.
  int modifiers;
  bool repeat;
  KeyAction expected;
};

// Caps Lock and Shift cancel out on a letter: Q with both gives 'q', still with scan code 0x10.
// Keypad 8 is the digit with scan code 0x09 under Num Lock, and the cursor key 0x48 without it. A
// repeat types an ordinary key again but gives kNone for a host shortcut, so holding Alt+Enter
// doesn't keep switching the screen mode.
const KeyCase kKeyCases[] = {
    {"letter", SDL_SCANCODE_A, KMOD_NONE, false, Press('a', 0x1E)},
    {"shifted letter", SDL_SCANCODE_A, KMOD_LSHIFT, false, Press('A', 0x1E)},
    {"caps lock letter", SDL_SCANCODE_Q, KMOD_CAPS, false, Press('Q', 0x10)},
    {"caps lock and shift", SDL_SCANCODE_Q, KMOD_CAPS | KMOD_RSHIFT, false, Press('q', 0x10)},
    {"caps lock leaves digits", SDL_SCANCODE_1, KMOD_CAPS, false, Press('1', 0x02)},
    {"zero after nine", SDL_SCANCODE_0, KMOD_NONE, false, Press('0', 0x0B)},
    {"space", SDL_SCANCODE_SPACE, KMOD_NONE, false, Press(' ', 0x39)},
    {"enter", SDL_SCANCODE_RETURN, KMOD_NONE, false, Press(0x0D, 0x1C)},
    {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false, Press(0x1B, 0x01)},
    {"ctrl+c is an ordinary key", SDL_SCANCODE_C, KMOD_LCTRL, false, Press(0x03, 0x2E)},
    {"function key", SDL_SCANCODE_F1, KMOD_NONE, false, Press(0x00, 0x3B)},
    {"F5 without ctrl", SDL_SCANCODE_F5, KMOD_NONE, false, Press(0x00, 0x3F)},
    {"cursor key", SDL_SCANCODE_UP, KMOD_NONE, false, Press(0x00, 0x48)},
    {"ISO hash key is backslash", SDL_SCANCODE_NONUSHASH, KMOD_NONE, false, Press('\\', 0x2B)},
    {"keypad without num lock", SDL_SCANCODE_KP_8, KMOD_NONE, false, Press(0x00, 0x48)},
    {"keypad with num lock", SDL_SCANCODE_KP_8, KMOD_NUM, false, Press('8', 0x09)},
    {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NONE, false, Press('+', 0x0D)},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, false, Press(0x0D, 0x1C)},
    {"key repeat types again", SDL_SCANCODE_A, KMOD_NONE, true, Press('a', 0x1E)},
    {"shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, Host(Kind::kNone)},
    {"ctrl alone", SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, Host(Kind::kNone)},
    {"alt alone", SDL_SCANCODE_LALT, KMOD_LALT, false, Host(Kind::kNone)},
    {"caps lock alone", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, false, Host(Kind::kNone)},
    {"pause alone", SDL_SCANCODE_PAUSE, KMOD_NONE, false, Host(Kind::kNone)},
    {"ctrl+pause is the break key", SDL_SCANCODE_PAUSE, KMOD_LCTRL, false, Host(Kind::kBreak)},
    {"alt+enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, Host(Kind::kToggleFullscreen)},
    {"alt+keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, false, Host(Kind::kToggleFullscreen)},
    {"alt+enter held", SDL_SCANCODE_RETURN, KMOD_LALT, true, Host(Kind::kNone)},
    {"ctrl+F5", SDL_SCANCODE_F5, KMOD_RCTRL, false, Host(Kind::kScreenshot)},
    {"ctrl+F5 held", SDL_SCANCODE_F5, KMOD_RCTRL, true, Host(Kind::kNone)},
    {"ctrl+F7", SDL_SCANCODE_F7, KMOD_LCTRL, false, Host(Kind::kRecord)},
    {"ctrl+F7 held", SDL_SCANCODE_F7, KMOD_LCTRL, true, Host(Kind::kNone)},
    {"F7 without ctrl", SDL_SCANCODE_F7, KMOD_NONE, false, Press(0x00, 0x41)},
};

TEST(SdlKeysTest, KeyDownActions) {
  for (const KeyCase& c : kKeyCases) {
    const KeyAction action =
        DecideKeyDown(c.scancode, static_cast<SDL_Keymod>(c.modifiers), c.repeat);
    EXPECT_EQ(action, c.expected) << c.name << ": kind " << static_cast<int>(action.kind)
                                  << " code " << int{action.key.code} << " scan "
                                  << int{action.key.scan};
  }
}

// The array has a slot for each value from 0 to BaseKey::Delete, so Delete must keep the highest
// value: a key numbered after it would index past the end.
TEST(SdlKeysTest, EveryBaseKeyHasAPlace) {
  // Each PC key that --key can name is reachable from the window's keyboard.
  bool reached[static_cast<int>(pc::BaseKey::Delete) + 1] = {};
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    // A keypad key can stand for different PC keys by Num Lock, so both states count towards
    // reaching a key.
    for (const bool num_lock : {false, true}) {
      if (const auto mapped = MapScancode(static_cast<SDL_Scancode>(scancode), num_lock)) {
        reached[static_cast<int>(mapped->key)] = true;
      }
    }
  }
  for (int key = 0; key <= static_cast<int>(pc::BaseKey::Delete); ++key) {
    EXPECT_TRUE(reached[key]) << "base key " << key;
  }
}

}  // namespace
}  // namespace host
