#include "linux_host/window/sdl_keys.h"

namespace host {
namespace {

std::optional<pc::BaseKey> MainKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<pc::BaseKey>(static_cast<int>(pc::BaseKey::A) + (scancode - SDL_SCANCODE_A));
  }
  // SDL counts 1 to 9 and then 0, like the keyboard's top row.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return static_cast<pc::BaseKey>(static_cast<int>(pc::BaseKey::Digit1) +
                                    (scancode - SDL_SCANCODE_1));
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return static_cast<pc::BaseKey>(static_cast<int>(pc::BaseKey::F1) +
                                    (scancode - SDL_SCANCODE_F1));
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return pc::BaseKey::Digit0;
    case SDL_SCANCODE_SPACE:
      return pc::BaseKey::Space;
    case SDL_SCANCODE_RETURN:
      return pc::BaseKey::Enter;
    case SDL_SCANCODE_ESCAPE:
      return pc::BaseKey::Esc;
    case SDL_SCANCODE_TAB:
      return pc::BaseKey::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return pc::BaseKey::Backspace;
    case SDL_SCANCODE_MINUS:
      return pc::BaseKey::Minus;
    case SDL_SCANCODE_EQUALS:
      return pc::BaseKey::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
      return pc::BaseKey::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return pc::BaseKey::RightBracket;
    case SDL_SCANCODE_SEMICOLON:
      return pc::BaseKey::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return pc::BaseKey::Apostrophe;
    case SDL_SCANCODE_GRAVE:
      return pc::BaseKey::Grave;
    case SDL_SCANCODE_BACKSLASH:
      return pc::BaseKey::Backslash;
    case SDL_SCANCODE_NONUSHASH:
      return pc::BaseKey::Backslash;  // same place on ISO keyboards
    case SDL_SCANCODE_COMMA:
      return pc::BaseKey::Comma;
    case SDL_SCANCODE_PERIOD:
      return pc::BaseKey::Period;
    case SDL_SCANCODE_SLASH:
      return pc::BaseKey::Slash;
    case SDL_SCANCODE_UP:
      return pc::BaseKey::Up;
    case SDL_SCANCODE_DOWN:
      return pc::BaseKey::Down;
    case SDL_SCANCODE_LEFT:
      return pc::BaseKey::Left;
    case SDL_SCANCODE_RIGHT:
      return pc::BaseKey::Right;
    case SDL_SCANCODE_HOME:
      return pc::BaseKey::Home;
    case SDL_SCANCODE_END:
      return pc::BaseKey::End;
    case SDL_SCANCODE_PAGEUP:
      return pc::BaseKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return pc::BaseKey::PageDown;
    case SDL_SCANCODE_INSERT:
      return pc::BaseKey::Insert;
    case SDL_SCANCODE_DELETE:
      return pc::BaseKey::Delete;
    default:
      return std::nullopt;
  }
}

struct KeypadKey {
  SDL_Scancode scancode;
  pc::BaseKey with_num_lock;
  pc::BaseKey without_num_lock;
};

constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_0, pc::BaseKey::Digit0, pc::BaseKey::Insert},
    {SDL_SCANCODE_KP_1, pc::BaseKey::Digit1, pc::BaseKey::End},
    {SDL_SCANCODE_KP_2, pc::BaseKey::Digit2, pc::BaseKey::Down},
    {SDL_SCANCODE_KP_3, pc::BaseKey::Digit3, pc::BaseKey::PageDown},
    {SDL_SCANCODE_KP_4, pc::BaseKey::Digit4, pc::BaseKey::Left},
    {SDL_SCANCODE_KP_6, pc::BaseKey::Digit6, pc::BaseKey::Right},
    {SDL_SCANCODE_KP_7, pc::BaseKey::Digit7, pc::BaseKey::Home},
    {SDL_SCANCODE_KP_8, pc::BaseKey::Digit8, pc::BaseKey::Up},
    {SDL_SCANCODE_KP_9, pc::BaseKey::Digit9, pc::BaseKey::PageUp},
    {SDL_SCANCODE_KP_PERIOD, pc::BaseKey::Period, pc::BaseKey::Delete},
};

}  // namespace

std::optional<MappedKey> MapScancode(SDL_Scancode scancode, bool num_lock) {
  if (const auto key = MainKey(scancode)) return MappedKey{*key};
  for (const KeypadKey& keypad : kKeypadKeys) {
    if (keypad.scancode == scancode) {
      return MappedKey{num_lock ? keypad.with_num_lock : keypad.without_num_lock};
    }
  }
  switch (scancode) {
    case SDL_SCANCODE_KP_5:
      return num_lock ? std::optional(MappedKey{pc::BaseKey::Digit5}) : std::nullopt;
    case SDL_SCANCODE_KP_ENTER:
      return MappedKey{pc::BaseKey::Enter};
    case SDL_SCANCODE_KP_MINUS:
      return MappedKey{pc::BaseKey::Minus};
    case SDL_SCANCODE_KP_DIVIDE:
      return MappedKey{pc::BaseKey::Slash};
    case SDL_SCANCODE_KP_PLUS:
      return MappedKey{pc::BaseKey::Equals, true};
    case SDL_SCANCODE_KP_MULTIPLY:
      return MappedKey{pc::BaseKey::Digit8, true};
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
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kToggleFullscreen, {}};
  }
  if (ctrl && !alt && scancode == SDL_SCANCODE_F5) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kScreenshot, {}};
  }
  if (ctrl && !alt && scancode == SDL_SCANCODE_F7) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kRecord, {}};
  }
  if (ctrl && scancode == SDL_SCANCODE_PAUSE) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kBreak, {}};
  }

  const auto mapped = MapScancode(scancode, (modifiers & KMOD_NUM) != 0);
  if (!mapped) return {};
  const bool is_letter = mapped->key >= pc::BaseKey::A && mapped->key <= pc::BaseKey::Z;
  // Caps Lock turns shift round for letters only, as the BIOS does.
  const bool caps = is_letter && (modifiers & KMOD_CAPS) != 0;
  const pc::Modifiers pc_modifiers{(shift != caps) || mapped->shifted, ctrl, alt};
  const auto key = pc::TranslateKey(mapped->key, pc_modifiers);
  if (!key) return {};
  return {KeyAction::Kind::kPress, *key};
}

}  // namespace host
