// Which rows of a picture differ from the one shown before it, so that the page
// draws only those, as the window does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace web {

// The rows [first, first + count); count 0 when nothing changed.
struct RowSpan {
  int first = 0;
  int count = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// From the first to the last row of `row_bytes` bytes that differ between two
// pictures of the same size.
RowSpan ChangedRows(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> next,
                    std::size_t row_bytes);

}  // namespace web
