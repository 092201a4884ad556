/*
 * Builds a packed .com file from an unpacker and a plain program, and rebuilds the plain image
 * from such a file. PackCom puts the picture in column order, packs the whole image, works out
 * where it unpacks and writes those places into the unpacker's header. UnpackCom reads the same
 * words back and undoes the steps in reverse. Both pass their Header through LayoutProblem, so a
 * layout refused when packing is refused when unpacking too.
 */
#include "tools/com_packer/packed_com.h"

#include <algorithm>
#include <iterator>

#include "tools/com_packer/lz_format.h"

namespace com_packer {
namespace {

constexpr std::size_t kSegmentEnd = 0x10000;
// DOS's stack at the segment's top, where the unpacker keeps the registers and
// the interrupts that come while it runs push theirs.
constexpr std::size_t kStackRoom = 0x200;

// Low byte first: 0x34 then 0x12 gives 0x1234. The caller makes sure that at + 1 lies inside
// `bytes`.
std::size_t Word(std::span<const uint8_t> bytes, std::size_t at) {
  return std::size_t{bytes[at]} | std::size_t{bytes[at + 1]} << 8;
}

void PutWord(std::vector<uint8_t>& bytes, std::size_t at, std::size_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::size_t PictureBytes(const Header& header) {
  return header.picture.width * header.picture.height;
}

std::size_t ImageSize(const Header& header) {
  return header.unpack_end - header.unpack_at;
}

// Why the unpacker's moves would overwrite what they still need, given the
// file's size; empty when they fit.
std::string LayoutProblem(const Header& header, std::size_t file_size) {
  const std::size_t image_end = kLoadAddress + ImageSize(header);
  // The unpacker's copy must end at least 0x200 bytes below 0x10000: one of 0x200 bytes can run at
  // 0xFC00 at the highest.
  if (header.run_at + header.unpacker_size + kStackRoom > kSegmentEnd) {
    return "the unpacker does not fit below DOS's stack";
  }
  if (kLoadAddress + header.unpacker_size > header.run_at) {
    return "the unpacker's move overlaps itself";
  }
  // Unpacking must not write over packed bytes still to be read, nor the later move to 0x100 over
  // unpacked ones, so the image starts above both ends. It must also stop before the running
  // unpacker.
  if (header.unpack_at < std::max(kLoadAddress + file_size, image_end) ||
      header.unpack_end > header.run_at) {
    return "the image does not fit between the packed file and the unpacker";
  }
  // PackCom's sums meet this by construction; for UnpackCom the words come from the file, and its
  // picture span relies on them.
  if (header.picture_bytes != PictureBytes(header) ||
      header.before_picture + header.picture_bytes + header.after_picture != ImageSize(header)) {
    return "the picture lies outside the image";
  }
  if (header.picture.height % 2 != 0 || header.picture.height == 0 || header.picture.width == 0) {
    return "the unpacker reorders pictures of an even height only";
  }
  return "";
}

}  // namespace

PackResult PackCom(std::span<const uint8_t> unpacker, const PlainProgram& plain) {
  if (unpacker.size() < kHeaderAt + kHeaderBytes) {
    return {{}, "the unpacker is too short to hold its header"};
  }
  const std::size_t picture_bytes = plain.picture.width * plain.picture.height;
  if (plain.picture_offset + picture_bytes > plain.image.size()) {
    return {{}, "the picture lies outside the image"};
  }
  std::vector<uint8_t> image(plain.image.begin(), plain.image.end());
  const auto picture = image.begin() + static_cast<std::ptrdiff_t>(plain.picture_offset);
  // The reordered bytes go to a vector of their own, since writing them straight into the image
  // would destroy rows not yet read.
  const std::vector<uint8_t> columns =
      ColumnsFirst(std::span(picture, picture_bytes), plain.picture);
  std::copy(columns.begin(), columns.end(), picture);
  const std::vector<uint8_t> packed = Pack(image);

  if (image.empty()) {
    return {{}, "the image is empty"};
  }
  Header header;
  header.run_at = Word(unpacker, kHeaderAt);
  header.unpacker_size = unpacker.size();
  const std::size_t file_size = unpacker.size() + packed.size();
  // With a 0x200-byte unpacker, 0x3000 packed bytes and a 0x5000-byte image, the file ends at
  // 0x3300 and the moved image at 0x5100, so unpacking runs from 0x5100 to 0xA100.
  header.unpack_at = std::max(kLoadAddress + file_size, kLoadAddress + image.size());
  header.unpack_end = header.unpack_at + image.size();
  header.picture = plain.picture;
  header.before_picture = plain.picture_offset;
  header.picture_bytes = picture_bytes;
  header.after_picture = image.size() - plain.picture_offset - picture_bytes;
  // Header words are 16 bits wide, so the end may be 0xFFFF at most.
  if (header.unpack_end >= kSegmentEnd) {
    return {{}, "the image does not fit between the packed file and the unpacker"};
  }
  if (std::string problem = LayoutProblem(header, file_size); !problem.empty()) {
    return {{}, problem};
  }
  std::vector<uint8_t> com(unpacker.begin(), unpacker.end());
  // The order is the header's own and must match the offsets in UnpackCom. Writing starts at byte
  // 6, past the two assembled words, and ends with the height at bytes 18 and 19.
  const std::size_t words[] = {header.unpack_at,     header.unpack_end,    header.before_picture,
                               header.picture_bytes, header.after_picture, header.picture.width,
                               header.picture.height};
  for (std::size_t n = 0; n < std::size(words); ++n) {
    PutWord(com, kHeaderAt + 4 + 2 * n, words[n]);
  }
  com.insert(com.end(), packed.begin(), packed.end());
  return {com, ""};
}

std::optional<std::vector<uint8_t>> UnpackCom(std::span<const uint8_t> com) {
  if (com.size() < kHeaderAt + kHeaderBytes) {
    return std::nullopt;
  }
  Header header;
  header.run_at = Word(com, kHeaderAt);
  header.unpacker_size = Word(com, kHeaderAt + 2);
  header.unpack_at = Word(com, kHeaderAt + 4);
  header.unpack_end = Word(com, kHeaderAt + 6);
  header.before_picture = Word(com, kHeaderAt + 8);
  header.picture_bytes = Word(com, kHeaderAt + 10);
  header.after_picture = Word(com, kHeaderAt + 12);
  header.picture = {Word(com, kHeaderAt + 14), Word(com, kHeaderAt + 16)};
  // The order of the ends is tested before LayoutProblem, because ImageSize subtracts unsigned
  // values and would wrap. The size test keeps the subspan below within the file.
  if (header.unpacker_size > com.size() || header.unpack_end <= header.unpack_at ||
      !LayoutProblem(header, com.size()).empty()) {
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> image =
      Unpack(com.subspan(header.unpacker_size), ImageSize(header));
  if (!image) {
    return std::nullopt;
  }
  const auto picture = image->begin() + static_cast<std::ptrdiff_t>(header.before_picture);
  const std::vector<uint8_t> rows =
      RowsFirst(std::span(picture, PictureBytes(header)), header.picture);
  std::copy(rows.begin(), rows.end(), picture);
  return image;
}

}  // namespace com_packer
