// intro.com as it is shipped: the unpacker (dos/unpacker.asm, assembled), then
// the plain image packed (lz_format.h), with the logo picture column by column.
//
// DOS loads the file at 0x100. The unpacker moves itself to `run_at`, near the
// segment's top, and unpacks the packed bytes, which stay where DOS put them,
// to `unpack_at`, above the image's place; then it moves the image but the
// picture to 0x100, puts the picture back row by row from the unpacked
// columns, and jumps to
// 0x100. Its bytes 2 to 19 hold the words of the Header below, little-endian:
// the unpacker assembles the first two, the packer fills in the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/com_packer/picture_order.h"

namespace com_packer {

constexpr std::size_t kLoadAddress = 0x100;
constexpr std::size_t kHeaderAt = 2;
constexpr std::size_t kHeaderBytes = 18;

struct Header {
  std::size_t run_at = 0;  // where the unpacker runs after its move
  std::size_t unpacker_size = 0;
  std::size_t unpack_at = 0;
  std::size_t unpack_end = 0;
  std::size_t before_picture = 0;  // the image's bytes before the picture
  std::size_t picture_bytes = 0;
  std::size_t after_picture = 0;  // and after it
  PictureShape picture;
};

// The plain program: its image and where the picture lies in it.
struct PlainProgram {
  std::span<const uint8_t> image;
  std::size_t picture_offset = 0;  // from the image's start
  PictureShape picture;
};

struct PackResult {
  std::vector<uint8_t> com;
  std::string error;  // empty on success
};

// The packed .com of `plain` with `unpacker` in front; an error names what
// does not fit: a picture outside the image or of an odd height, or an image
// too big for the unpacker's moves within the segment.
PackResult PackCom(std::span<const uint8_t> unpacker, const PlainProgram& plain);

// What the unpacker rebuilds at 0x100 from `com`, mirrored step by step; none
// when the file is not one that PackCom writes.
std::optional<std::vector<uint8_t>> UnpackCom(std::span<const uint8_t> com);

}  // namespace com_packer
