/*
 * Checks how pc::TranslateKey turns a key and the held modifiers into the character code and scan
 * code of a BIOS keyboard buffer entry. A table written by hand covers chosen combinations, and a
 * second test sweeps every key up to Delete without modifiers. Each row is a separate call, so the
 * order of the rows does not matter.
 */
#include "pc/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

// Members left out of an initializer keep their defaults, so each of these holds one modifier at
// most.
constexpr Modifiers kPlain{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};

struct TranslateCase {
  BaseKey key;
  Modifiers modifiers;
  // Empty when the combination puts nothing in the buffer. That differs from an entry whose code
  // is 0, which a program reads by its scan code.
  std::optional<PcKey> expected;
};

// The key is printed as its number in BaseKey, so a failure has to be looked up in that enum.
std::string Describe(const TranslateCase& c) {
  return "key " + std::to_string(static_cast<int>(c.key)) + (c.modifiers.shift ? " shift" : "") +
         (c.modifiers.ctrl ? " ctrl" : "") + (c.modifiers.alt ? " alt" : "");
}

TEST(TranslateKeyTest, MakesTheBiosBufferEntries) {
  // Ctrl turns a letter into its place in the alphabet, so Z gives 0x1A, which is 26, while the
  // scan code stays. F1 to F10 take a fresh run of ten scan codes for each modifier: 0x3B, 0x54,
  // 0x5E and 0x68 onwards. F11 and F12 lie outside those runs, in pairs from 0x85. Alt with the
  // digits runs from 0x78 for 1 to 0x81 for 0, since 0 comes last on the key row.
  const std::vector<TranslateCase> cases = {
      // Letters.
      {BaseKey::A, kPlain, PcKey{0x61, 0x1E}},
      {BaseKey::A, kShift, PcKey{0x41, 0x1E}},
      {BaseKey::A, kCtrl, PcKey{0x01, 0x1E}},
      {BaseKey::A, kAlt, PcKey{0x00, 0x1E}},
      {BaseKey::C, kCtrl, PcKey{0x03, 0x2E}},
      {BaseKey::M, kPlain, PcKey{0x6D, 0x32}},
      {BaseKey::Q, kPlain, PcKey{0x71, 0x10}},
      {BaseKey::Z, kShift, PcKey{0x5A, 0x2C}},
      {BaseKey::Z, kCtrl, PcKey{0x1A, 0x2C}},
      // Digits and their shifted symbols.
      {BaseKey::Digit1, kPlain, PcKey{0x31, 0x02}},
      {BaseKey::Digit1, kShift, PcKey{0x21, 0x02}},
      {BaseKey::Digit2, kShift, PcKey{0x40, 0x03}},
      {BaseKey::Digit6, kShift, PcKey{0x5E, 0x07}},
      {BaseKey::Digit9, kShift, PcKey{0x28, 0x0A}},
      {BaseKey::Digit0, kPlain, PcKey{0x30, 0x0B}},
      {BaseKey::Digit0, kShift, PcKey{0x29, 0x0B}},
      {BaseKey::Digit2, kCtrl, PcKey{0x00, 0x03}},
      {BaseKey::Digit6, kCtrl, PcKey{0x1E, 0x07}},
      {BaseKey::Digit1, kCtrl, std::nullopt},
      {BaseKey::Digit0, kCtrl, std::nullopt},
      {BaseKey::Digit1, kAlt, PcKey{0x00, 0x78}},
      {BaseKey::Digit0, kAlt, PcKey{0x00, 0x81}},
      // Editing keys.
      {BaseKey::Space, kPlain, PcKey{0x20, 0x39}},
      {BaseKey::Enter, kPlain, PcKey{0x0D, 0x1C}},
      {BaseKey::Enter, kCtrl, PcKey{0x0A, 0x1C}},
      {BaseKey::Esc, kPlain, PcKey{0x1B, 0x01}},
      {BaseKey::Tab, kPlain, PcKey{0x09, 0x0F}},
      {BaseKey::Tab, kShift, PcKey{0x00, 0x0F}},
      {BaseKey::Backspace, kPlain, PcKey{0x08, 0x0E}},
      {BaseKey::Backspace, kCtrl, PcKey{0x7F, 0x0E}},
      // Punctuation.
      {BaseKey::Minus, kPlain, PcKey{0x2D, 0x0C}},
      {BaseKey::Minus, kShift, PcKey{0x5F, 0x0C}},
      {BaseKey::Equals, kShift, PcKey{0x2B, 0x0D}},
      {BaseKey::LeftBracket, kCtrl, PcKey{0x1B, 0x1A}},
      {BaseKey::Semicolon, kShift, PcKey{0x3A, 0x27}},
      {BaseKey::Apostrophe, kShift, PcKey{0x22, 0x28}},
      {BaseKey::Grave, kShift, PcKey{0x7E, 0x29}},
      {BaseKey::Backslash, kPlain, PcKey{0x5C, 0x2B}},
      {BaseKey::Comma, kShift, PcKey{0x3C, 0x33}},
      {BaseKey::Period, kPlain, PcKey{0x2E, 0x34}},
      {BaseKey::Slash, kShift, PcKey{0x3F, 0x35}},
      {BaseKey::Comma, kCtrl, std::nullopt},
      // Function keys.
      {BaseKey::F1, kPlain, PcKey{0x00, 0x3B}},
      {BaseKey::F10, kPlain, PcKey{0x00, 0x44}},
      {BaseKey::F1, kShift, PcKey{0x00, 0x54}},
      {BaseKey::F10, kShift, PcKey{0x00, 0x5D}},
      {BaseKey::F1, kCtrl, PcKey{0x00, 0x5E}},
      {BaseKey::F10, kCtrl, PcKey{0x00, 0x67}},
      {BaseKey::F1, kAlt, PcKey{0x00, 0x68}},
      {BaseKey::F10, kAlt, PcKey{0x00, 0x71}},
      {BaseKey::F11, kPlain, PcKey{0x00, 0x85}},
      {BaseKey::F12, kPlain, PcKey{0x00, 0x86}},
      {BaseKey::F11, kShift, PcKey{0x00, 0x87}},
      {BaseKey::F12, kCtrl, PcKey{0x00, 0x8A}},
      {BaseKey::F12, kAlt, PcKey{0x00, 0x8C}},
      // Cursor and editing block.
      {BaseKey::Up, kPlain, PcKey{0x00, 0x48}},
      {BaseKey::Down, kPlain, PcKey{0x00, 0x50}},
      {BaseKey::Left, kPlain, PcKey{0x00, 0x4B}},
      {BaseKey::Right, kPlain, PcKey{0x00, 0x4D}},
      {BaseKey::Home, kPlain, PcKey{0x00, 0x47}},
      {BaseKey::End, kPlain, PcKey{0x00, 0x4F}},
      {BaseKey::PageUp, kPlain, PcKey{0x00, 0x49}},
      {BaseKey::PageDown, kPlain, PcKey{0x00, 0x51}},
      {BaseKey::Insert, kPlain, PcKey{0x00, 0x52}},
      {BaseKey::Delete, kPlain, PcKey{0x00, 0x53}},
      {BaseKey::Up, kShift, PcKey{0x00, 0x48}},
      {BaseKey::Left, kCtrl, PcKey{0x00, 0x73}},
      {BaseKey::Right, kCtrl, PcKey{0x00, 0x74}},
      {BaseKey::Home, kCtrl, PcKey{0x00, 0x77}},
      {BaseKey::PageUp, kCtrl, PcKey{0x00, 0x84}},
      {BaseKey::Up, kAlt, PcKey{0x00, 0x98}},
      {BaseKey::Delete, kAlt, PcKey{0x00, 0xA3}},
      // Several modifiers: alt before ctrl before shift; Ctrl-Alt-Del never arrives.
      {BaseKey::A, {.shift = true, .ctrl = true}, PcKey{0x01, 0x1E}},
      {BaseKey::A, {.shift = true, .alt = true}, PcKey{0x00, 0x1E}},
      {BaseKey::F1, {.ctrl = true, .alt = true}, PcKey{0x00, 0x68}},
      {BaseKey::Delete, {.ctrl = true, .alt = true}, std::nullopt},
  };
  for (const TranslateCase& c : cases) {
    EXPECT_EQ(TranslateKey(c.key, c.modifiers), c.expected) << Describe(c);
  }
}

// A key added before Delete without a translation of its own fails here even if nobody adds a row
// to the table above.
TEST(TranslateKeyTest, EveryKeyAloneGivesAnEntryAndExtendedKeysHaveCodeZero) {
  // Counts through the enum, so its values must run from 0 to Delete without gaps.
  for (int k = 0; k <= static_cast<int>(BaseKey::Delete); ++k) {
    const auto key = static_cast<BaseKey>(k);
    const std::optional<PcKey> entry = TranslateKey(key, kPlain);
    // Stops the test before the empty optional would be read below.
    ASSERT_TRUE(entry.has_value()) << k;
    EXPECT_NE(entry->scan, 0) << k;
    // The order of BaseKey matters here: every key before F1 has a character code, and F1 and all
    // after it have none. A key placed on the wrong side of F1 fails.
    EXPECT_EQ(entry->code == 0, key >= BaseKey::F1) << k;
  }
}

}  // namespace
}  // namespace pc
