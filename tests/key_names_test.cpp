/*
 * Checks the path from typed key names and physical key positions to the code and scan pairs that
 * a PC program reads. The first test parses names with modifiers and compares them with pairs
 * written out by hand. The table test walks NamedKeys and wants the name, usage and DOM code of a
 * row to lead back to the same key, taking its expected pairs from pc::TranslateKey. The last test
 * covers what depends on num lock and caps lock.
 */
#include "host_common/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host_common/key_places.h"
#include "host_common/key_table.h"

namespace host_common {
namespace {

using pc::BaseKey;
using pc::KeyInput;

TEST(ParseKeyNameTest, NamesKeysWithModifiers) {
  struct Case {
    std::string name;
    std::optional<KeyInput> expected;
  };
  // The false marks an ordinary key; the two ctrl+break rows set it to true and leave the pair
  // empty.
  const auto key = [](std::uint8_t code, std::uint8_t scan) {
    return std::optional<KeyInput>(KeyInput{false, {code, scan}});
  };
  // Letter case in a name carries no meaning: "A" gives the plain 0x61, and only a spelled-out
  // shift gives 0x41. An empty result stands both for text that names no key, such as "f13", and
  // for a real combination that yields no entry, such as ctrl+1.
  const std::vector<Case> cases = {
      {"a", key(0x61, 0x1E)},
      {"z", key(0x7A, 0x2C)},
      {"A", key(0x61, 0x1E)},
      {"shift+a", key(0x41, 0x1E)},
      {"SHIFT+A", key(0x41, 0x1E)},
      {"ctrl+c", key(0x03, 0x2E)},
      {"alt+x", key(0x00, 0x2D)},
      {"0", key(0x30, 0x0B)},
      {"9", key(0x39, 0x0A)},
      {"shift+1", key(0x21, 0x02)},
      {"ctrl+2", key(0x00, 0x03)},
      {"space", key(0x20, 0x39)},
      {"enter", key(0x0D, 0x1C)},
      {"esc", key(0x1B, 0x01)},
      {"tab", key(0x09, 0x0F)},
      {"backspace", key(0x08, 0x0E)},
      {"f1", key(0x00, 0x3B)},
      {"f10", key(0x00, 0x44)},
      {"F11", key(0x00, 0x85)},
      {"f12", key(0x00, 0x86)},
      {"shift+f1", key(0x00, 0x54)},
      {"up", key(0x00, 0x48)},
      {"down", key(0x00, 0x50)},
      {"left", key(0x00, 0x4B)},
      {"right", key(0x00, 0x4D)},
      {"home", key(0x00, 0x47)},
      {"end", key(0x00, 0x4F)},
      {"pgup", key(0x00, 0x49)},
      {"pgdn", key(0x00, 0x51)},
      {"ins", key(0x00, 0x52)},
      {"del", key(0x00, 0x53)},
      {"ctrl+left", key(0x00, 0x73)},
      {"minus", key(0x2D, 0x0C)},
      {"comma", key(0x2C, 0x33)},
      {"shift+slash", key(0x3F, 0x35)},
      // Modifiers in any order.
      {"ctrl+shift+a", key(0x01, 0x1E)},
      {"shift+ctrl+a", key(0x01, 0x1E)},
      {"alt+ctrl+f1", key(0x00, 0x68)},
      // The break key.
      {"ctrl+break", KeyInput{true, {}}},
      {"Ctrl+Break", KeyInput{true, {}}},
      {"break", std::nullopt},
      {"shift+break", std::nullopt},
      // Not keys.
      {"", std::nullopt},
      {"ctrl", std::nullopt},
      {"shift", std::nullopt},
      {"shift+", std::nullopt},
      {"+a", std::nullopt},
      {"meta+a", std::nullopt},
      {"a+b", std::nullopt},
      {"aa", std::nullopt},
      {"f0", std::nullopt},
      {"f13", std::nullopt},
      {"escape", std::nullopt},
      {" a", std::nullopt},
      {"ctrl+1", std::nullopt},
      {"ctrl+alt+del", std::nullopt},
  };
  // The quotes make the empty name and the leading space of " a" visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ParseKeyName(c.name), c.expected) << '"' << c.name << '"';
}

// A set's insert reports false in second when the value is already there, so a repeated key, name,
// usage or DOM code fails at the row that repeats it.
TEST(KeyTableTest, NamesEveryKeyOnceAtAPlaceOfItsOwn) {
  std::set<int> keys;
  std::set<std::string_view> names;
  std::set<int> usages;
  std::set<std::string_view> dom_codes;
  for (const NamedKey& row : NamedKeys()) {
    EXPECT_TRUE(keys.insert(static_cast<int>(row.key)).second) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(usages.insert(row.usage).second) << row.name;
    EXPECT_TRUE(dom_codes.insert(row.dom_code).second) << row.name;
    // Dereferencing the translation needs an entry for the key without modifiers; keys_test.cpp
    // checks that every key up to Delete has one.
    EXPECT_EQ(ParseKeyName(row.name), (KeyInput{false, *pc::TranslateKey(row.key, {})}))
        << row.name;
    const std::optional<MappedKey> at_usage = MapUsage(row.usage, false);
    ASSERT_TRUE(at_usage.has_value()) << row.name;
    EXPECT_EQ(at_usage->key, row.key) << row.name;
    EXPECT_EQ(UsageOfDomCode(row.dom_code), row.usage) << row.name;
  }
  // Repeats are ruled out above, so this size means no key from 0 to Delete lacks a row. A key
  // added after Delete changes the count needed here.
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(BaseKey::Delete) + 1);
}

TEST(KeyTableTest, ListsTheNamesWithRunsShortened) {
  EXPECT_EQ(KeyNameList(),
            "a-z, 0-9, space, enter, esc, tab, backspace, minus, equals, lbracket, rbracket, "
            "semicolon, apostrophe, grave, backslash, comma, period, slash, f1-f12, up, down, "
            "left, right, home, end, pgup, pgdn, ins, del");
}

TEST(KeyPlacesTest, KeypadFollowsNumLockAndLettersCapsLock) {
  struct Case {
    const char* name;
    std::uint16_t usage;
    bool num_lock;
    // Empty when the position gives no key, as keypad 5 does without num lock.
    std::optional<BaseKey> key;
    // True when the key must be pressed with shift to give the character on the keycap: keypad
    // plus becomes shift and Equals.
    bool shifted;
  };
  const Case cases[] = {
      {"keypad 7 with num lock", 0x5F, true, BaseKey::Digit7, false},
      {"keypad 7 without", 0x5F, false, BaseKey::Home, false},
      {"keypad 0 without", 0x62, false, BaseKey::Insert, false},
      {"keypad 5 with num lock", 0x5D, true, BaseKey::Digit5, false},
      {"keypad 5 without", 0x5D, false, std::nullopt, false},
      {"keypad point without", 0x63, false, BaseKey::Delete, false},
      {"keypad plus", 0x57, false, BaseKey::Equals, true},
      {"keypad times", 0x55, true, BaseKey::Digit8, true},
      {"ISO hash key", 0x32, false, BaseKey::Backslash, false},
      {"caps lock key", 0x39, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<MappedKey> mapped = MapUsage(c.usage, c.num_lock);
    // Compares presence in both directions before either optional is read.
    ASSERT_EQ(mapped.has_value(), c.key.has_value()) << c.name;
    if (!mapped) continue;
    EXPECT_EQ(mapped->key, *c.key) << c.name;
    EXPECT_EQ(mapped->shifted, c.shifted) << c.name;
  }
  EXPECT_EQ(UsageOfDomCode("Numpad7"), 0x5F);
  EXPECT_EQ(UsageOfDomCode("Backslash"), 0x31);  // the US place, named first
  EXPECT_EQ(UsageOfDomCode("Pause"), std::nullopt);

  // The last argument of PressMapped is caps lock. It reverses shift for letters, so Q gives 'Q'
  // alone and 'q' with shift, but leaves Digit1 at '1'. The shifted mark on Equals gives '+'
  // although no modifier is held.
  const pc::Modifiers shift{.shift = true};
  EXPECT_EQ(PressMapped({BaseKey::Q}, {}, true), (pc::PcKey{'Q', 0x10}));
  EXPECT_EQ(PressMapped({BaseKey::Q}, shift, true), (pc::PcKey{'q', 0x10}));
  EXPECT_EQ(PressMapped({BaseKey::Digit1}, {}, true), (pc::PcKey{'1', 0x02}));
  EXPECT_EQ(PressMapped({BaseKey::Equals, true}, {}, false), (pc::PcKey{'+', 0x0D}));
}

}  // namespace
}  // namespace host_common
