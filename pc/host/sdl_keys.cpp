/*
 * Decides what a key press in the window means: a host action, a key for the PC, or nothing.
 * DecideKeyDown tests the hotkeys first; other keys go through MapScancode, which tries the main
 * block and then the keypad, and TranslateKey combines the result with the modifiers. Scancodes
 * name positions, so the host's keyboard layout plays no part. Nothing is remembered between
 * calls.
 */
#include "pc/host/sdl_keys.h"

namespace pc {
namespace {

// The three ranges are mapped by offset, so BaseKey must list A to Z, Digit1 to Digit9 and F1 to
// F12 without gaps and in SDL's order: SDL_SCANCODE_C lies 2 past A and gives BaseKey::A + 2. An
// empty result sends MapScancode on to the keypad.
std::optional<BaseKey> MainKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<BaseKey>(static_cast<int>(BaseKey::A) + (scancode - SDL_SCANCODE_A));
  }
  // SDL counts 1 to 9 and then 0, like the keyboard's top row.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return static_cast<BaseKey>(static_cast<int>(BaseKey::Digit1) + (scancode - SDL_SCANCODE_1));
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return static_cast<BaseKey>(static_cast<int>(BaseKey::F1) + (scancode - SDL_SCANCODE_F1));
  }
  switch (scancode) {
    // Has a case of its own, so the digit range above does not depend on where BaseKey puts
    // Digit0.
    case SDL_SCANCODE_0:
      return BaseKey::Digit0;
    case SDL_SCANCODE_SPACE:
      return BaseKey::Space;
    case SDL_SCANCODE_RETURN:
      return BaseKey::Enter;
    case SDL_SCANCODE_ESCAPE:
      return BaseKey::Esc;
    case SDL_SCANCODE_TAB:
      return BaseKey::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return BaseKey::Backspace;
    case SDL_SCANCODE_MINUS:
      return BaseKey::Minus;
    case SDL_SCANCODE_EQUALS:
      return BaseKey::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
      return BaseKey::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return BaseKey::RightBracket;
    case SDL_SCANCODE_SEMICOLON:
      return BaseKey::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return BaseKey::Apostrophe;
    case SDL_SCANCODE_GRAVE:
      return BaseKey::Grave;
    case SDL_SCANCODE_BACKSLASH:
      return BaseKey::Backslash;
    case SDL_SCANCODE_NONUSHASH:
      return BaseKey::Backslash;  // same place on ISO keyboards
    case SDL_SCANCODE_COMMA:
      return BaseKey::Comma;
    case SDL_SCANCODE_PERIOD:
      return BaseKey::Period;
    case SDL_SCANCODE_SLASH:
      return BaseKey::Slash;
    case SDL_SCANCODE_UP:
      return BaseKey::Up;
    case SDL_SCANCODE_DOWN:
      return BaseKey::Down;
    case SDL_SCANCODE_LEFT:
      return BaseKey::Left;
    case SDL_SCANCODE_RIGHT:
      return BaseKey::Right;
    case SDL_SCANCODE_HOME:
      return BaseKey::Home;
    case SDL_SCANCODE_END:
      return BaseKey::End;
    case SDL_SCANCODE_PAGEUP:
      return BaseKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return BaseKey::PageDown;
    case SDL_SCANCODE_INSERT:
      return BaseKey::Insert;
    case SDL_SCANCODE_DELETE:
      return BaseKey::Delete;
    default:
      return std::nullopt;
  }
}

// A keypad key that means one of two keys, depending on Num Lock. The 5 is not in the table
// because it has no second meaning; MapScancode handles it.
struct KeypadKey {
  SDL_Scancode scancode;
  BaseKey with_num_lock;
  BaseKey without_num_lock;
};

constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_0, BaseKey::Digit0, BaseKey::Insert},
    {SDL_SCANCODE_KP_1, BaseKey::Digit1, BaseKey::End},
    {SDL_SCANCODE_KP_2, BaseKey::Digit2, BaseKey::Down},
    {SDL_SCANCODE_KP_3, BaseKey::Digit3, BaseKey::PageDown},
    {SDL_SCANCODE_KP_4, BaseKey::Digit4, BaseKey::Left},
    {SDL_SCANCODE_KP_6, BaseKey::Digit6, BaseKey::Right},
    {SDL_SCANCODE_KP_7, BaseKey::Digit7, BaseKey::Home},
    {SDL_SCANCODE_KP_8, BaseKey::Digit8, BaseKey::Up},
    {SDL_SCANCODE_KP_9, BaseKey::Digit9, BaseKey::PageUp},
    {SDL_SCANCODE_KP_PERIOD, BaseKey::Period, BaseKey::Delete},
};

}  // namespace

// The second field of the result, where set, marks a key that needs Shift to give its character,
// whether or not the user holds it.
std::optional<MappedKey> MapScancode(SDL_Scancode scancode, bool num_lock) {
  if (const auto key = MainKey(scancode)) return MappedKey{*key};
  for (const KeypadKey& keypad : kKeypadKeys) {
    if (keypad.scancode == scancode) {
      return MappedKey{num_lock ? keypad.with_num_lock : keypad.without_num_lock};
    }
  }
  switch (scancode) {
    case SDL_SCANCODE_KP_5:
      // With Num Lock off the middle key gives nothing.
      return num_lock ? std::optional(MappedKey{BaseKey::Digit5}) : std::nullopt;
    case SDL_SCANCODE_KP_ENTER:
      return MappedKey{BaseKey::Enter};
    case SDL_SCANCODE_KP_MINUS:
      return MappedKey{BaseKey::Minus};
    case SDL_SCANCODE_KP_DIVIDE:
      return MappedKey{BaseKey::Slash};
    case SDL_SCANCODE_KP_PLUS:
      // On the US layout plus is Shift with equals, and the asterisk below is Shift with 8.
      return MappedKey{BaseKey::Equals, true};
    case SDL_SCANCODE_KP_MULTIPLY:
      return MappedKey{BaseKey::Digit8, true};
    default:
      return std::nullopt;
  }
}

KeyAction DecideKeyDown(SDL_Scancode scancode, SDL_Keymod modifiers, bool repeat) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;

  // Hotkeys and the break key act once per press; their repeats are swallowed too.
  if (alt && !ctrl && enter) {
    // With Ctrl held as well, Enter is not a hotkey and goes on to the translation below.
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kToggleFullscreen, {}};
  }
  if (ctrl && !alt && scancode == SDL_SCANCODE_F5) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kScreenshot, {}};
  }
  // Tested before the mapping, which has no entry for Pause and would drop it. Alt makes no
  // difference here.
  if (ctrl && scancode == SDL_SCANCODE_PAUSE) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kBreak, {}};
  }

  const auto mapped = MapScancode(scancode, (modifiers & KMOD_NUM) != 0);
  if (!mapped) return {};
  // Another place that needs the letters of BaseKey to be contiguous.
  const bool is_letter = mapped->key >= BaseKey::A && mapped->key <= BaseKey::Z;
  // Caps Lock turns shift round for letters only, as the BIOS does.
  const bool caps = is_letter && (modifiers & KMOD_CAPS) != 0;
  // Caps Lock alone shifts A, and Caps Lock with Shift gives it unshifted; for a digit caps is
  // false, so only Shift counts. The keypad's plus ends up shifted in every case.
  const Modifiers pc_modifiers{(shift != caps) || mapped->shifted, ctrl, alt};
  const auto key = TranslateKey(mapped->key, pc_modifiers);
  if (!key) return {};
  // The repeat flag is not consulted for ordinary keys, so a held key presses again with each
  // repeat.
  return {KeyAction::Kind::kPress, *key};
}

}  // namespace pc
