/*
 * Checks how a browser's key-down event becomes an action for the page: a PC key press, Break, a
 * fullscreen toggle or nothing. One test runs whole events through DecideKeyDown and compares both
 * the kind and the key. The other goes through MapDomCode alone and makes sure that no base key is
 * left without a physical key that reaches it.
 */
#include "web_host/dom_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

using Kind = PageKeyAction::Kind;

// The expected result for a key that goes to the PC, as character code and scan code. Keys without
// a character, such as F1 and the arrows, have code 0.
PageKeyAction Press(std::uint8_t code, std::uint8_t scan) {
  return {Kind::kPress, pc::PcKey{code, scan}};
}
// The expected result for an event that sends no PC key. The key stays zeroed and is compared too,
// so the decision must not leave a half-filled key behind.
PageKeyAction Page(Kind kind) {
  return {kind, {}};
}

// In an event, code names the physical key and key the text it typed. The position decides which
// letter is meant and the text only its case: KeyZ typing "y" gives 'z' with scan 0x2C, and KeyQ
// with shift under caps lock typing "q" stays lower case. On the keypad the text tells whether num
// lock is on: Numpad8 with "ArrowUp" gives code 0 and scan 0x48, with "8" it gives '8' and scan
// 0x09.
struct KeyCase {
  const char* name;
  DomKeyDown event;
  PageKeyAction expected;
};

// What Chromium reports for each press (KeyboardEvent.code and .key).
const KeyCase kKeyCases[] = {
    {"letter", {.code = "KeyA", .key = "a"}, Press('a', 0x1E)},
    {"shifted letter", {.code = "KeyA", .key = "A", .shift = true}, Press('A', 0x1E)},
    {"caps lock letter", {.code = "KeyQ", .key = "Q"}, Press('Q', 0x10)},
    {"caps lock and shift", {.code = "KeyQ", .key = "q", .shift = true}, Press('q', 0x10)},
    {"caps lock on the last letter", {.code = "KeyZ", .key = "Z"}, Press('Z', 0x2C)},
    {"placed by position, not by layout", {.code = "KeyZ", .key = "y"}, Press('z', 0x2C)},
    {"digit", {.code = "Digit1", .key = "1"}, Press('1', 0x02)},
    {"zero after nine", {.code = "Digit0", .key = "0"}, Press('0', 0x0B)},
    {"space", {.code = "Space", .key = " "}, Press(' ', 0x39)},
    {"enter", {.code = "Enter", .key = "Enter"}, Press(0x0D, 0x1C)},
    {"escape", {.code = "Escape", .key = "Escape"}, Press(0x1B, 0x01)},
    {"ctrl+c is an ordinary key", {.code = "KeyC", .key = "c", .ctrl = true}, Press(0x03, 0x2E)},
    {"function key", {.code = "F1", .key = "F1"}, Press(0x00, 0x3B)},
    {"last function key", {.code = "F12", .key = "F12"}, Press(0x00, 0x86)},
    {"no F13 on a PC", {.code = "F13", .key = "F13"}, Page(Kind::kNone)},
    {"cursor key", {.code = "ArrowUp", .key = "ArrowUp"}, Press(0x00, 0x48)},
    {"apostrophe", {.code = "Quote", .key = "'"}, Press('\'', 0x28)},
    {"keypad without num lock", {.code = "Numpad8", .key = "ArrowUp"}, Press(0x00, 0x48)},
    {"keypad with num lock", {.code = "Numpad8", .key = "8"}, Press('8', 0x09)},
    {"keypad 5 without num lock", {.code = "Numpad5", .key = "Clear"}, Page(Kind::kNone)},
    {"keypad plus", {.code = "NumpadAdd", .key = "+"}, Press('+', 0x0D)},
    {"keypad enter", {.code = "NumpadEnter", .key = "Enter"}, Press(0x0D, 0x1C)},
    {"key repeat types again", {.code = "KeyA", .key = "a", .repeat = true}, Press('a', 0x1E)},
    {"shift alone", {.code = "ShiftLeft", .key = "Shift", .shift = true}, Page(Kind::kNone)},
    {"ctrl alone", {.code = "ControlRight", .key = "Control", .ctrl = true}, Page(Kind::kNone)},
    {"caps lock alone", {.code = "CapsLock", .key = "CapsLock"}, Page(Kind::kNone)},
    {"pause alone", {.code = "Pause", .key = "Pause"}, Page(Kind::kNone)},
    {"ctrl+pause is the break key",
     {.code = "Pause", .key = "Cancel", .ctrl = true},
     Page(Kind::kBreak)},
    {"ctrl+pause without a place, as a driver may send it",
     {.code = "", .key = "Pause", .ctrl = true},
     Page(Kind::kBreak)},
    {"ctrl+cancel without a place",
     {.code = "", .key = "Cancel", .ctrl = true},
     Page(Kind::kBreak)},
    {"pause without a place, alone", {.code = "", .key = "Pause"}, Page(Kind::kNone)},
    {"another place that types Pause",
     {.code = "ScrollLock", .key = "Pause", .ctrl = true},
     Page(Kind::kNone)},
    {"ctrl+pause held",
     {.code = "Pause", .key = "Cancel", .ctrl = true, .repeat = true},
     Page(Kind::kNone)},
    {"alt+enter", {.code = "Enter", .key = "Enter", .alt = true}, Page(Kind::kToggleFullscreen)},
    {"alt+keypad enter",
     {.code = "NumpadEnter", .key = "Enter", .alt = true},
     Page(Kind::kToggleFullscreen)},
    {"alt+enter held",
     {.code = "Enter", .key = "Enter", .alt = true, .repeat = true},
     Page(Kind::kNone)},
};

TEST(DomKeysTest, KeyDownActions) {
  for (const KeyCase& c : kKeyCases) {
    // Held keys differ by kind: a repeated letter types again, but a repeated Break or fullscreen
    // toggle must do nothing, or holding Alt+Enter would flip the screen back and forth.
    const PageKeyAction action = DecideKeyDown(c.event);
    EXPECT_EQ(action, c.expected) << c.name << ": kind " << static_cast<int>(action.kind)
                                  << " code " << int{action.key.code} << " scan "
                                  << int{action.key.scan};
  }
}

TEST(DomKeysTest, EveryBaseKeyHasAPlace) {
  // The codes of a US PC keyboard, as the UI Events standard names them; each PC
  // key that --key can name is reachable from one of them.
  std::vector<std::string> codes = {
      "Space",       "Enter",        "Escape",    "Tab",       "Backspace", "Minus",      "Equal",
      "BracketLeft", "BracketRight", "Semicolon", "Quote",     "Backquote", "Backslash",  "Comma",
      "Period",      "Slash",        "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight", "Home",
      "End",         "PageUp",       "PageDown",  "Insert",    "Delete"};
  for (char letter = 'A'; letter <= 'Z'; ++letter) codes.push_back(std::string("Key") + letter);
  for (char digit = '0'; digit <= '9'; ++digit) codes.push_back(std::string("Digit") + digit);
  for (int number = 1; number <= 12; ++number) codes.push_back("F" + std::to_string(number));

  // One flag for each base key, indexed by its enum value. The size and the final loop both rely
  // on Delete having the highest value; a key added behind it would need a new bound here.
  bool reached[static_cast<int>(pc::BaseKey::Delete) + 1] = {};
  for (const std::string& code : codes) {
    // The text "x" is the same for every code, so these places must be found from the code alone.
    // Keypad codes are left out of the list, as their meaning depends on the text.
    const auto mapped = MapDomCode(code, "x");
    // Has to be fatal: the next line dereferences the result.
    ASSERT_TRUE(mapped) << code;
    reached[static_cast<int>(mapped->key)] = true;
  }
  // Looks from the other side: a base key that none of the codes produced is reported by its
  // number, even when every code was mapped to something.
  for (int key = 0; key <= static_cast<int>(pc::BaseKey::Delete); ++key) {
    EXPECT_TRUE(reached[key]) << "base key " << key;
  }
}

}  // namespace
}  // namespace web
