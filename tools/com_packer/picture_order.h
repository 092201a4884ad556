// The logo picture's bytes in the order that packs best: the picture's colour
// ramps run downwards, so column by column, each column from the top, the
// packer finds longer matches than row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace com_packer {

struct PictureShape {
  std::size_t width = 0;
  std::size_t height = 0;
};

// `rows` (height rows of width bytes) column by column.
std::vector<uint8_t> ColumnsFirst(std::span<const uint8_t> rows, PictureShape shape);
// The inverse: `columns` (width columns of height bytes) row by row.
std::vector<uint8_t> RowsFirst(std::span<const uint8_t> columns, PictureShape shape);

}  // namespace com_packer
