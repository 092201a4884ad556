#include "web_host/dom_keys.h"

#include <cctype>
#include <cstdint>

namespace web {
namespace {

struct NamedKey {
  std::string_view code;
  pc::BaseKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Space", pc::BaseKey::Space},
    {"Enter", pc::BaseKey::Enter},
    {"Escape", pc::BaseKey::Esc},
    {"Tab", pc::BaseKey::Tab},
    {"Backspace", pc::BaseKey::Backspace},
    {"Minus", pc::BaseKey::Minus},
    {"Equal", pc::BaseKey::Equals},
    {"BracketLeft", pc::BaseKey::LeftBracket},
    {"BracketRight", pc::BaseKey::RightBracket},
    {"Semicolon", pc::BaseKey::Semicolon},
    {"Quote", pc::BaseKey::Apostrophe},
    {"Backquote", pc::BaseKey::Grave},
    {"Backslash", pc::BaseKey::Backslash},
    {"Comma", pc::BaseKey::Comma},
    {"Period", pc::BaseKey::Period},
    {"Slash", pc::BaseKey::Slash},
    {"ArrowUp", pc::BaseKey::Up},
    {"ArrowDown", pc::BaseKey::Down},
    {"ArrowLeft", pc::BaseKey::Left},
    {"ArrowRight", pc::BaseKey::Right},
    {"Home", pc::BaseKey::Home},
    {"End", pc::BaseKey::End},
    {"PageUp", pc::BaseKey::PageUp},
    {"PageDown", pc::BaseKey::PageDown},
    {"Insert", pc::BaseKey::Insert},
    {"Delete", pc::BaseKey::Delete},
    {"NumpadEnter", pc::BaseKey::Enter},
    {"NumpadSubtract", pc::BaseKey::Minus},
    {"NumpadDivide", pc::BaseKey::Slash},
};

struct KeypadKey {
  std::string_view code;
  pc::BaseKey with_num_lock;
  pc::BaseKey without_num_lock;
};

constexpr KeypadKey kKeypadKeys[] = {
    {"Numpad0", pc::BaseKey::Digit0, pc::BaseKey::Insert},
    {"Numpad1", pc::BaseKey::Digit1, pc::BaseKey::End},
    {"Numpad2", pc::BaseKey::Digit2, pc::BaseKey::Down},
    {"Numpad3", pc::BaseKey::Digit3, pc::BaseKey::PageDown},
    {"Numpad4", pc::BaseKey::Digit4, pc::BaseKey::Left},
    {"Numpad6", pc::BaseKey::Digit6, pc::BaseKey::Right},
    {"Numpad7", pc::BaseKey::Digit7, pc::BaseKey::Home},
    {"Numpad8", pc::BaseKey::Digit8, pc::BaseKey::Up},
    {"Numpad9", pc::BaseKey::Digit9, pc::BaseKey::PageUp},
    {"NumpadDecimal", pc::BaseKey::Period, pc::BaseKey::Delete},
};

pc::BaseKey Offset(pc::BaseKey first, int by) {
  return static_cast<pc::BaseKey>(static_cast<int>(first) + by);
}

// "KeyA" to "KeyZ", "Digit0" to "Digit9", "F1" to "F12".
std::optional<pc::BaseKey> CountedKey(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return Offset(pc::BaseKey::A, code[3] - 'A');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return Offset(pc::BaseKey::Digit0, code[5] - '0');
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int number = 0;
    for (const char digit : code.substr(1)) {
      if (digit < '0' || digit > '9') return std::nullopt;
      number = number * 10 + (digit - '0');
    }
    if (number >= 1 && number <= 12) return Offset(pc::BaseKey::F1, number - 1);
  }
  return std::nullopt;
}

bool TypesDigit(std::string_view key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

// Caps Lock is on when a letter key types the other case than shift asks for.
bool CapsLockOn(const DomKeyDown& event) {
  if (event.key.size() != 1) return false;
  const unsigned char typed = static_cast<unsigned char>(event.key[0]);
  if (!std::isalpha(typed)) return false;
  return (std::isupper(typed) != 0) != event.shift;
}

// The Pause key by its place; when the event names no place (a driver or a
// remote keyboard that synthesizes the key), by what it is: "Pause", or
// "Cancel" as Ctrl+Pause reports itself on some systems.
bool IsPauseKey(const DomKeyDown& event) {
  if (!event.code.empty()) return event.code == "Pause";
  return event.key == "Pause" || event.key == "Cancel";
}

}  // namespace

std::optional<MappedKey> MapDomCode(std::string_view code, std::string_view key) {
  if (const auto counted = CountedKey(code)) return MappedKey{*counted};
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == code) return MappedKey{named.key};
  }
  for (const KeypadKey& keypad : kKeypadKeys) {
    if (keypad.code == code) {
      return MappedKey{TypesDigit(key) ? keypad.with_num_lock : keypad.without_num_lock};
    }
  }
  if (code == "Numpad5") {
    return TypesDigit(key) ? std::optional(MappedKey{pc::BaseKey::Digit5}) : std::nullopt;
  }
  if (code == "NumpadAdd") return MappedKey{pc::BaseKey::Equals, true};
  if (code == "NumpadMultiply") return MappedKey{pc::BaseKey::Digit8, true};
  return std::nullopt;
}

PageKeyAction DecideKeyDown(const DomKeyDown& event) {
  const bool enter = event.code == "Enter" || event.code == "NumpadEnter";
  // The hotkey and the break key act once per press; their repeats are swallowed too.
  if (event.alt && !event.ctrl && enter) {
    return {event.repeat ? PageKeyAction::Kind::kNone : PageKeyAction::Kind::kToggleFullscreen, {}};
  }
  if (event.ctrl && IsPauseKey(event)) {
    return {event.repeat ? PageKeyAction::Kind::kNone : PageKeyAction::Kind::kBreak, {}};
  }

  const auto mapped = MapDomCode(event.code, event.key);
  if (!mapped) return {};
  const bool is_letter = mapped->key >= pc::BaseKey::A && mapped->key <= pc::BaseKey::Z;
  // Caps Lock turns shift round for letters only, as the BIOS does.
  const bool caps = is_letter && CapsLockOn(event);
  const pc::Modifiers modifiers{(event.shift != caps) || mapped->shifted, event.ctrl, event.alt};
  const auto key = pc::TranslateKey(mapped->key, modifiers);
  if (!key) return {};
  return {PageKeyAction::Kind::kPress, *key};
}

}  // namespace web
