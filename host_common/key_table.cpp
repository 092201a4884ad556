/*
 * Holds one table that ties each key to its name, its USB HID usage and its browser code, and
 * looks rows up by any of the three. The lookups share Find, a linear search that ends at the
 * first match, and NamedKeys hands out the whole table for listing. The rows are constant and live
 * as long as the program, so the returned pointers and span stay valid.
 */
#include "host_common/key_table.h"

#include <algorithm>
#include <iterator>

namespace host_common {
namespace {

using pc::BaseKey;

// Row order shows: KeyNameList prints the names in this order and folds a to z, 0 to 9 and f1 to
// f12 into runs, so those rows must stay together with first and last at their ends. So 0 stands
// before 1, although its usage, 0x27, follows 9's 0x26. Names must be lower case, since
// SplitKeyName lowers its input before an exact comparison, and must hold no '+', at which it
// cuts.
constexpr NamedKey kNamedKeys[] = {
    {BaseKey::A, "a", 0x04, "KeyA"},
    {BaseKey::B, "b", 0x05, "KeyB"},
    {BaseKey::C, "c", 0x06, "KeyC"},
    {BaseKey::D, "d", 0x07, "KeyD"},
    {BaseKey::E, "e", 0x08, "KeyE"},
    {BaseKey::F, "f", 0x09, "KeyF"},
    {BaseKey::G, "g", 0x0A, "KeyG"},
    {BaseKey::H, "h", 0x0B, "KeyH"},
    {BaseKey::I, "i", 0x0C, "KeyI"},
    {BaseKey::J, "j", 0x0D, "KeyJ"},
    {BaseKey::K, "k", 0x0E, "KeyK"},
    {BaseKey::L, "l", 0x0F, "KeyL"},
    {BaseKey::M, "m", 0x10, "KeyM"},
    {BaseKey::N, "n", 0x11, "KeyN"},
    {BaseKey::O, "o", 0x12, "KeyO"},
    {BaseKey::P, "p", 0x13, "KeyP"},
    {BaseKey::Q, "q", 0x14, "KeyQ"},
    {BaseKey::R, "r", 0x15, "KeyR"},
    {BaseKey::S, "s", 0x16, "KeyS"},
    {BaseKey::T, "t", 0x17, "KeyT"},
    {BaseKey::U, "u", 0x18, "KeyU"},
    {BaseKey::V, "v", 0x19, "KeyV"},
    {BaseKey::W, "w", 0x1A, "KeyW"},
    {BaseKey::X, "x", 0x1B, "KeyX"},
    {BaseKey::Y, "y", 0x1C, "KeyY"},
    {BaseKey::Z, "z", 0x1D, "KeyZ"},
    {BaseKey::Digit0, "0", 0x27, "Digit0"},
    {BaseKey::Digit1, "1", 0x1E, "Digit1"},
    {BaseKey::Digit2, "2", 0x1F, "Digit2"},
    {BaseKey::Digit3, "3", 0x20, "Digit3"},
    {BaseKey::Digit4, "4", 0x21, "Digit4"},
    {BaseKey::Digit5, "5", 0x22, "Digit5"},
    {BaseKey::Digit6, "6", 0x23, "Digit6"},
    {BaseKey::Digit7, "7", 0x24, "Digit7"},
    {BaseKey::Digit8, "8", 0x25, "Digit8"},
    {BaseKey::Digit9, "9", 0x26, "Digit9"},
    {BaseKey::Space, "space", 0x2C, "Space"},
    {BaseKey::Enter, "enter", 0x28, "Enter"},
    {BaseKey::Esc, "esc", 0x29, "Escape"},
    {BaseKey::Tab, "tab", 0x2B, "Tab"},
    {BaseKey::Backspace, "backspace", 0x2A, "Backspace"},
    {BaseKey::Minus, "minus", 0x2D, "Minus"},
    {BaseKey::Equals, "equals", 0x2E, "Equal"},
    {BaseKey::LeftBracket, "lbracket", 0x2F, "BracketLeft"},
    {BaseKey::RightBracket, "rbracket", 0x30, "BracketRight"},
    {BaseKey::Semicolon, "semicolon", 0x33, "Semicolon"},
    {BaseKey::Apostrophe, "apostrophe", 0x34, "Quote"},
    {BaseKey::Grave, "grave", 0x35, "Backquote"},
    {BaseKey::Backslash, "backslash", 0x31, "Backslash"},
    {BaseKey::Comma, "comma", 0x36, "Comma"},
    {BaseKey::Period, "period", 0x37, "Period"},
    {BaseKey::Slash, "slash", 0x38, "Slash"},
    {BaseKey::F1, "f1", 0x3A, "F1"},
    {BaseKey::F2, "f2", 0x3B, "F2"},
    {BaseKey::F3, "f3", 0x3C, "F3"},
    {BaseKey::F4, "f4", 0x3D, "F4"},
    {BaseKey::F5, "f5", 0x3E, "F5"},
    {BaseKey::F6, "f6", 0x3F, "F6"},
    {BaseKey::F7, "f7", 0x40, "F7"},
    {BaseKey::F8, "f8", 0x41, "F8"},
    {BaseKey::F9, "f9", 0x42, "F9"},
    {BaseKey::F10, "f10", 0x43, "F10"},
    {BaseKey::F11, "f11", 0x44, "F11"},
    {BaseKey::F12, "f12", 0x45, "F12"},
    {BaseKey::Up, "up", 0x52, "ArrowUp"},
    {BaseKey::Down, "down", 0x51, "ArrowDown"},
    {BaseKey::Left, "left", 0x50, "ArrowLeft"},
    {BaseKey::Right, "right", 0x4F, "ArrowRight"},
    {BaseKey::Home, "home", 0x4A, "Home"},
    {BaseKey::End, "end", 0x4D, "End"},
    {BaseKey::PageUp, "pgup", 0x4B, "PageUp"},
    {BaseKey::PageDown, "pgdn", 0x4E, "PageDown"},
    {BaseKey::Insert, "ins", 0x49, "Insert"},
    {BaseKey::Delete, "del", 0x4C, "Delete"},
};

template <typename Matches>
const NamedKey* Find(Matches matches) {
  const auto found = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys), matches);
  // `&*found` turns the iterator into a plain pointer; the end must be tested first, since it
  // refers to no row.
  return found == std::end(kNamedKeys) ? nullptr : &*found;
}

}  // namespace

std::span<const NamedKey> NamedKeys() {
  return kNamedKeys;
}

const NamedKey* KeyNamed(std::string_view name) {
  return Find([name](const NamedKey& row) { return row.name == name; });
}

// Null for places such as the keypad's 0x62, which MapUsage then seeks in its own table.
const NamedKey* KeyAtUsage(std::uint16_t usage) {
  return Find([usage](const NamedKey& row) { return row.usage == usage; });
}

// Case counts here: "KeyA" finds a row, "keya" does not.
const NamedKey* KeyAtDomCode(std::string_view dom_code) {
  return Find([dom_code](const NamedKey& row) { return row.dom_code == dom_code; });
}

}  // namespace host_common
