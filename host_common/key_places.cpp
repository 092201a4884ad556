/*
 * Turns a place on the keyboard into a key press in two steps: MapUsage picks the key, with Num
 * Lock deciding for the keypad, and PressMapped applies the held modifiers and Caps Lock before
 * pc::TranslateKey gives the buffer entry. UsageOfDomCode lets a browser's code enter the same
 * path. Both lookups try the key table first and then kOtherPlaces.
 */
#include "host_common/key_places.h"

#include "host_common/key_table.h"

namespace host_common {
namespace {

using pc::BaseKey;

// Places that stand for a named key, with Num Lock on and off (none: nothing).
struct OtherPlace {
  std::uint16_t usage;
  std::string_view dom_code;
  std::optional<BaseKey> with_num_lock;
  std::optional<BaseKey> without_num_lock;
  bool shifted = false;
};

constexpr OtherPlace kOtherPlaces[] = {
    {0x62, "Numpad0", BaseKey::Digit0, BaseKey::Insert},
    {0x59, "Numpad1", BaseKey::Digit1, BaseKey::End},
    {0x5A, "Numpad2", BaseKey::Digit2, BaseKey::Down},
    {0x5B, "Numpad3", BaseKey::Digit3, BaseKey::PageDown},
    {0x5C, "Numpad4", BaseKey::Digit4, BaseKey::Left},
    {0x5D, "Numpad5", BaseKey::Digit5, std::nullopt},
    {0x5E, "Numpad6", BaseKey::Digit6, BaseKey::Right},
    {0x5F, "Numpad7", BaseKey::Digit7, BaseKey::Home},
    {0x60, "Numpad8", BaseKey::Digit8, BaseKey::Up},
    {0x61, "Numpad9", BaseKey::Digit9, BaseKey::PageUp},
    {0x63, "NumpadDecimal", BaseKey::Period, BaseKey::Delete},
    {0x58, "NumpadEnter", BaseKey::Enter, BaseKey::Enter},
    {0x56, "NumpadSubtract", BaseKey::Minus, BaseKey::Minus},
    {0x54, "NumpadDivide", BaseKey::Slash, BaseKey::Slash},
    {0x57, "NumpadAdd", BaseKey::Equals, BaseKey::Equals, true},
    {0x55, "NumpadMultiply", BaseKey::Digit8, BaseKey::Digit8, true},
    // The ISO keyboard's key beside Enter, where the US one has backslash; a
    // browser names both places "Backslash".
    {0x32, "Backslash", BaseKey::Backslash, BaseKey::Backslash},
};

}  // namespace

std::optional<MappedKey> MapUsage(std::uint16_t usage, bool num_lock) {
  if (const NamedKey* named = KeyAtUsage(usage)) return MappedKey{named->key};
  for (const OtherPlace& place : kOtherPlaces) {
    if (place.usage != usage) continue;
    const std::optional<BaseKey> key = num_lock ? place.with_num_lock : place.without_num_lock;
    // Keypad 5 (0x5D) without Num Lock ends here: the place is known but gives no key.
    if (!key) return std::nullopt;
    return MappedKey{*key, place.shifted};
  }
  return std::nullopt;
}

std::optional<std::uint16_t> UsageOfDomCode(std::string_view dom_code) {
  // Both tables hold "Backslash"; asking the key table first gives 0x31, not the ISO key's 0x32.
  if (const NamedKey* named = KeyAtDomCode(dom_code)) return named->usage;
  for (const OtherPlace& place : kOtherPlaces) {
    if (place.dom_code == dom_code) return place.usage;
  }
  return std::nullopt;
}

std::optional<pc::PcKey> PressMapped(MappedKey mapped, pc::Modifiers held, bool caps_lock) {
  // The range test needs the letters to stand together in BaseKey, with nothing else between.
  const bool is_letter = mapped.key >= BaseKey::A && mapped.key <= BaseKey::Z;
  const bool caps = is_letter && caps_lock;
  // Shift and Caps Lock cancel out for a letter, so both with A give it unshifted; `shifted` is
  // added last, so keypad "+" stays shift+"=" even with shift held.
  const pc::Modifiers modifiers{(held.shift != caps) || mapped.shifted, held.ctrl, held.alt};
  return pc::TranslateKey(mapped.key, modifiers);
}

}  // namespace host_common
