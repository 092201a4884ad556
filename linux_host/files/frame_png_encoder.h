// PNG files for --frames, made fast for a run of pictures that change a little
// from one to the next. The picture is deflated in groups of 8 rows, each group
// ended by a full flush so that it stands alone in the stream; a group whose
// pixels did not change since the previous picture keeps its compressed bytes.
// While the text scrolls only the band's group is deflated again.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "pc/picture.h"

namespace host {

class FramePngEncoder {
 public:
  FramePngEncoder();
  ~FramePngEncoder();
  FramePngEncoder(const FramePngEncoder&) = delete;
  FramePngEncoder& operator=(const FramePngEncoder&) = delete;

  // The 8-bit palette PNG of `image` as pieces to write one after the other
  // (so that unchanged groups are not copied), valid until the next call.
  const std::vector<std::span<const std::uint8_t>>& Encode(const pc::IndexedImage& image);

 private:
  struct RowGroup {
    std::vector<std::uint8_t> pixels;    // as last deflated
    std::vector<std::uint8_t> deflated;  // non-final blocks ending on a byte boundary
    uLong adler = 0;                     // of the group's filtered rows
    uLong crc = 0;                       // of `deflated`
  };

  void Deflate(const pc::IndexedImage& image, int first_row, RowGroup& group);
  void AppendChunk(std::vector<std::uint8_t>& out, const char* type,
                   std::span<const std::uint8_t> data);

  z_stream stream_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<RowGroup> groups_;
  std::vector<std::uint8_t> filtered_;  // one group's rows, each after its filter byte
  std::vector<std::uint8_t> chunk_;     // a chunk's data being assembled
  std::vector<std::uint8_t> head_;      // the signature, IHDR, PLTE and IDAT's start
  std::vector<std::uint8_t> tail_;      // the stream's end, IDAT's CRC and IEND
  std::vector<std::span<const std::uint8_t>> pieces_;
};

}  // namespace host
