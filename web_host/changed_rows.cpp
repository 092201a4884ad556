/*
 * Narrows a redraw to one band of rows: a scan from the top finds the first differing row, one
 * from the bottom the last, and equal rows between them stay in the band.
 */
#include "web_host/changed_rows.h"

#include <algorithm>

namespace web {
namespace {

bool RowDiffers(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> next,
                std::size_t row_bytes, std::size_t row) {
  const std::size_t at = row * row_bytes;
  return !std::equal(shown.begin() + static_cast<std::ptrdiff_t>(at),
                     shown.begin() + static_cast<std::ptrdiff_t>(at + row_bytes),
                     next.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

RowSpan ChangedRows(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> next,
                    std::size_t row_bytes) {
  const std::size_t rows = next.size() / row_bytes;
  std::size_t first = 0;
  while (first < rows && !RowDiffers(shown, next, row_bytes, first)) ++first;
  if (first == rows) return {};
  // Row `first` differs, so this scan stops there at the latest and `last` never wraps below 0. If
  // rows 2 and 5 differ, the result is {2, 4}.
  std::size_t last = rows - 1;
  while (!RowDiffers(shown, next, row_bytes, last)) --last;
  return {static_cast<int>(first), static_cast<int>(last - first + 1)};
}

}  // namespace web
