/*
 * Transposes a picture's bytes between row and column order; the two functions swap the same pair
 * of indices, so each undoes the other.
 */
#include "tools/com_packer/picture_order.h"

namespace com_packer {

std::vector<uint8_t> ColumnsFirst(std::span<const uint8_t> rows, PictureShape shape) {
  std::vector<uint8_t> columns(rows.size());
  for (std::size_t x = 0; x < shape.width; ++x) {
    for (std::size_t y = 0; y < shape.height; ++y) {
      // In a picture 3 wide and 2 high, x = 2, y = 0 takes rows[2] to columns[4].
      columns[x * shape.height + y] = rows[y * shape.width + x];
    }
  }
  return columns;
}

std::vector<uint8_t> RowsFirst(std::span<const uint8_t> columns, PictureShape shape) {
  std::vector<uint8_t> rows(columns.size());
  for (std::size_t x = 0; x < shape.width; ++x) {
    for (std::size_t y = 0; y < shape.height; ++y) {
      rows[y * shape.width + x] = columns[x * shape.height + y];
    }
  }
  return rows;
}

}  // namespace com_packer
