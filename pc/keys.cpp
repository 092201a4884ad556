// Buffer entries as the enhanced PC BIOS makes them (int 16h), US layout. With
// several modifiers held, alt wins over ctrl and ctrl over shift, as in the BIOS.
#include "pc/keys.h"

#include <array>
#include <string_view>

namespace pc {
namespace {

// A buffer entry as scan << 8 | code, or kDropped for a combination the BIOS drops.
using Entry = std::uint16_t;
// No key here has scan 0xFF with code 0xFF, so this value can't be mistaken for a real entry.
constexpr Entry kDropped = 0xFFFF;

// Takes the code first although the scan fills the high byte: E('a', 0x1E) is 0x1E61.
constexpr Entry E(std::uint8_t code, std::uint8_t scan) {
  return static_cast<Entry>(scan << 8 | code);
}
// With code 0 only the scan tells the key: Extended(0x48) is 0x4800.
constexpr Entry Extended(std::uint8_t scan) {
  return E(0, scan);
}

// One key's entries by modifier. The table and the functions below fill the fields by position, so
// their order must stay.
struct Entries {
  Entry normal;
  Entry shift;
  Entry ctrl;
  Entry alt;
};

// Scan codes of A to Z.
constexpr std::array<std::uint8_t, 26> kLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by the digit's value, not by its place on the keyboard, so the character for 0 comes
// first and index 2 gives '@'.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

struct OtherKey {
  BaseKey key;
  Entries entries;
};

// The keys that are neither letters, digits nor F1-F10.
constexpr OtherKey kOtherKeys[] = {
    {BaseKey::Space, {E(' ', 0x39), E(' ', 0x39), E(' ', 0x39), E(' ', 0x39)}},
    {BaseKey::Enter, {E(0x0D, 0x1C), E(0x0D, 0x1C), E(0x0A, 0x1C), Extended(0x1C)}},
    {BaseKey::Esc, {E(0x1B, 0x01), E(0x1B, 0x01), E(0x1B, 0x01), Extended(0x01)}},
    {BaseKey::Tab, {E(0x09, 0x0F), Extended(0x0F), Extended(0x94), Extended(0xA5)}},
    {BaseKey::Backspace, {E(0x08, 0x0E), E(0x08, 0x0E), E(0x7F, 0x0E), Extended(0x0E)}},
    {BaseKey::Minus, {E('-', 0x0C), E('_', 0x0C), E(0x1F, 0x0C), Extended(0x82)}},
    {BaseKey::Equals, {E('=', 0x0D), E('+', 0x0D), kDropped, Extended(0x83)}},
    {BaseKey::LeftBracket, {E('[', 0x1A), E('{', 0x1A), E(0x1B, 0x1A), Extended(0x1A)}},
    {BaseKey::RightBracket, {E(']', 0x1B), E('}', 0x1B), E(0x1D, 0x1B), Extended(0x1B)}},
    {BaseKey::Semicolon, {E(';', 0x27), E(':', 0x27), kDropped, Extended(0x27)}},
    {BaseKey::Apostrophe, {E('\'', 0x28), E('"', 0x28), kDropped, Extended(0x28)}},
    {BaseKey::Grave, {E('`', 0x29), E('~', 0x29), kDropped, Extended(0x29)}},
    {BaseKey::Backslash, {E('\\', 0x2B), E('|', 0x2B), E(0x1C, 0x2B), Extended(0x2B)}},
    {BaseKey::Comma, {E(',', 0x33), E('<', 0x33), kDropped, Extended(0x33)}},
    {BaseKey::Period, {E('.', 0x34), E('>', 0x34), kDropped, Extended(0x34)}},
    {BaseKey::Slash, {E('/', 0x35), E('?', 0x35), kDropped, Extended(0x35)}},
    {BaseKey::F11, {Extended(0x85), Extended(0x87), Extended(0x89), Extended(0x8B)}},
    {BaseKey::F12, {Extended(0x86), Extended(0x88), Extended(0x8A), Extended(0x8C)}},
    {BaseKey::Up, {Extended(0x48), Extended(0x48), Extended(0x8D), Extended(0x98)}},
    {BaseKey::Down, {Extended(0x50), Extended(0x50), Extended(0x91), Extended(0xA0)}},
    {BaseKey::Left, {Extended(0x4B), Extended(0x4B), Extended(0x73), Extended(0x9B)}},
    {BaseKey::Right, {Extended(0x4D), Extended(0x4D), Extended(0x74), Extended(0x9D)}},
    {BaseKey::Home, {Extended(0x47), Extended(0x47), Extended(0x77), Extended(0x97)}},
    {BaseKey::End, {Extended(0x4F), Extended(0x4F), Extended(0x75), Extended(0x9F)}},
    {BaseKey::PageUp, {Extended(0x49), Extended(0x49), Extended(0x84), Extended(0x99)}},
    {BaseKey::PageDown, {Extended(0x51), Extended(0x51), Extended(0x76), Extended(0xA1)}},
    {BaseKey::Insert, {Extended(0x52), Extended(0x52), Extended(0x92), Extended(0xA2)}},
    {BaseKey::Delete, {Extended(0x53), Extended(0x53), Extended(0x93), Extended(0xA3)}},
};

// Counts from the first key of a run. This holds only while BaseKey lists the letters, the digits
// and F1 to F10 each without gaps: Digit7 from Digit0 gives 7.
int Offset(BaseKey key, BaseKey first) {
  return static_cast<int>(key) - static_cast<int>(first);
}

// Takes i from 0 to 25. Ctrl gives the control codes 1 to 26: for C, i is 2 and the entries are
// 0x2E63, 0x2E43, 0x2E03 and 0x2E00.
Entries LetterEntries(int i) {
  const std::uint8_t scan = kLetterScans[i];
  return {E(static_cast<std::uint8_t>('a' + i), scan), E(static_cast<std::uint8_t>('A' + i), scan),
          E(static_cast<std::uint8_t>(i + 1), scan), Extended(scan)};
}

Entries DigitEntries(int digit) {
  // The scans run from 0x02 for 1 to 0x0A for 9, and 0 comes after 9 with 0x0B, so it can't use
  // the sum.
  const auto scan = static_cast<std::uint8_t>(digit == 0 ? 0x0B : 0x01 + digit);
  // Of ctrl and a digit the BIOS keeps only ctrl+2 (NUL) and ctrl+6 (RS).
  Entry ctrl = kDropped;
  // NUL is code 0, so this entry has the extended form, 0x0300; its scan is still the key's own,
  // 0x01 + 2.
  if (digit == 2) ctrl = Extended(0x03);
  if (digit == 6) ctrl = E(0x1E, scan);
  // Alt has a scan range of its own, again with 0 last: 1 gives 0x78, 9 gives 0x80 and 0 gives
  // 0x81.
  const auto alt_scan = static_cast<std::uint8_t>(digit == 0 ? 0x81 : 0x77 + digit);
  return {E(static_cast<std::uint8_t>('0' + digit), scan),
          E(static_cast<std::uint8_t>(kShiftedDigits[digit]), scan), ctrl, Extended(alt_scan)};
}

// Takes i from 0 to 9 only. F10 gives scans 0x44, 0x5D, 0x67 and 0x71; an i of 10 would make the
// shifted scan 0x5E, which is already ctrl+F1.
Entries FunctionKeyEntries(int i) {
  return {
      Extended(static_cast<std::uint8_t>(0x3B + i)), Extended(static_cast<std::uint8_t>(0x54 + i)),
      Extended(static_cast<std::uint8_t>(0x5E + i)), Extended(static_cast<std::uint8_t>(0x68 + i))};
}

// The order of the tests matters: the digit test has no lower bound, because the letters, which
// come first in BaseKey, have already returned.
Entries EntriesOf(BaseKey key) {
  if (key <= BaseKey::Z) return LetterEntries(Offset(key, BaseKey::A));
  if (key <= BaseKey::Digit9) return DigitEntries(Offset(key, BaseKey::Digit0));
  // F11 and F12 don't continue the scan ranges of F1 to F10, so they are left to the table.
  if (key >= BaseKey::F1 && key <= BaseKey::F10)
    return FunctionKeyEntries(Offset(key, BaseKey::F1));
  for (const OtherKey& other : kOtherKeys) {
    if (other.key == key) return other.entries;
  }
  // Every BaseKey now has a row or a range above. A key added without one ends here and is dropped
  // with all modifiers.
  return {kDropped, kDropped, kDropped, kDropped};
}

}  // namespace

std::optional<PcKey> TranslateKey(BaseKey key, Modifiers modifiers) {
  // Ctrl-Alt-Del restarts a PC; it never reaches the buffer.
  if (key == BaseKey::Delete && modifiers.ctrl && modifiers.alt) return std::nullopt;
  const Entries entries = EntriesOf(key);
  // Exactly one column is chosen, and modifiers don't combine: ctrl+shift+C gives 0x2E03, the same
  // as ctrl+C, and adding alt gives 0x2E00.
  const Entry entry = modifiers.alt     ? entries.alt
                      : modifiers.ctrl  ? entries.ctrl
                      : modifiers.shift ? entries.shift
                                        : entries.normal;
  // This must come before the split below, which would turn the marker into a key with code 0xFF
  // and scan 0xFF.
  if (entry == kDropped) return std::nullopt;
  return PcKey{static_cast<std::uint8_t>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8)};
}

}  // namespace pc
