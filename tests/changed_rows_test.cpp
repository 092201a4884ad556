/*
 * Checks that ChangedRows reports one span, a first row and a count, reaching from the first
 * differing row to the last, by altering chosen bytes of a small uniform picture.
 */
#include "web_host/changed_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace web {
namespace {

constexpr std::size_t kRowBytes = 3;
constexpr std::size_t kRows = 5;

struct ChangeCase {
  const char* name;
  std::vector<std::size_t> changed_bytes;  // offsets into the picture
  RowSpan expected;
};

// With 3 bytes a row, offsets 4 and 10 fall in rows 1 and 3, so the span is {1, 3}.
const ChangeCase kChangeCases[] = {
    {"nothing changed", {}, {}},
    {"the first byte", {0}, {0, 1}},
    {"the last byte", {kRows * kRowBytes - 1}, {4, 1}},
    {"one row in the middle", {7}, {2, 1}},
    {"two rows apart, and the unchanged rows between them", {4, 10}, {1, 3}},
    {"every row", {0, 5, 6, 11, 12}, {0, 5}},
};

TEST(ChangedRowsTest, SpansTheRowsThatDiffer) {
  const std::vector<std::uint8_t> shown(kRows * kRowBytes, 0x11);
  for (const ChangeCase& c : kChangeCases) {
    std::vector<std::uint8_t> next = shown;
    // Flipping a bit is sure to change the byte, but an offset listed twice would restore it.
    for (const std::size_t at : c.changed_bytes) next[at] ^= 0x80;
    EXPECT_EQ(ChangedRows(shown, next, kRowBytes), c.expected)
        << c.name << ": got rows " << ChangedRows(shown, next, kRowBytes).first << " +"
        << ChangedRows(shown, next, kRowBytes).count;
  }
}

}  // namespace
}  // namespace web
