/*
 * Encodes a series of indexed images as PNG, compressing again only the rows that changed since
 * the image before. Encode cuts the picture into groups of rows, and each group keeps its pixels,
 * its deflated bytes and its two checksums. A full flush ends each group, so its bytes do not
 * refer back to earlier ones and can be reused beside a changed neighbour. The spans returned
 * point into the encoder's own buffers, so they hold only until the next Encode or the encoder's
 * end.
 */
#include "linux_host/files/frame_png_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace host {
namespace {

constexpr int kRowsPerGroup = 8;
// Only changed groups are deflated, so the fastest level costs little in size.
constexpr int kCompressionLevel = 1;
constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The zlib header of a deflate stream with a 32 KiB window and the fastest level.
constexpr std::uint8_t kZlibHeader[] = {0x78, 0x01};
// An empty stored block marked final: the end of the deflate stream.
constexpr std::uint8_t kFinalBlock[] = {0x01, 0x00, 0x00, 0xFF, 0xFF};

// PNG stores its numbers with the high byte first: 320 becomes 00 00 01 40.
void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// (vector::insert of a short constant array trips GCC 12's bounds warnings at -O3.)
void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  const std::size_t at = out.size();
  out.resize(at + bytes.size());
  std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

}  // namespace

FramePngEncoder::FramePngEncoder() {
  // A raw deflate stream (negative window bits) that is never finished: each
  // group is one full flush of it.
  if (deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

FramePngEncoder::~FramePngEncoder() {
  deflateEnd(&stream_);
}

void FramePngEncoder::Deflate(const pc::IndexedImage& image, int first_row, RowGroup& group) {
  // The last group may be shorter: with 100 rows, the one that starts at row 96 has 4.
  const int rows = std::min(kRowsPerGroup, image.height - first_row);
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::uint8_t* pixels = image.pixels.data() + first_row * width;
  group.pixels.assign(pixels, pixels + rows * width);

  // Each row gains a filter byte in front, so 8 rows of 320 pixels make 8 x 321 = 2568 bytes.
  filtered_.resize(rows * (width + 1));
  for (int row = 0; row < rows; ++row) {
    filtered_[row * (width + 1)] = 0;  // filter type None
    std::memcpy(&filtered_[row * (width + 1) + 1], pixels + row * width, width);
  }
  group.adler = adler32(1, filtered_.data(), static_cast<uInt>(filtered_.size()));

  // The extra bytes leave room for the flush marker. Should the output still fill the buffer, the
  // loop doubles it and calls deflate again until some space is left over.
  group.deflated.resize(deflateBound(&stream_, static_cast<uLong>(filtered_.size())) + 16);
  stream_.next_in = filtered_.data();
  stream_.avail_in = static_cast<uInt>(filtered_.size());
  std::size_t written = 0;
  do {
    if (written == group.deflated.size()) group.deflated.resize(written * 2);
    stream_.next_out = group.deflated.data() + written;
    stream_.avail_out = static_cast<uInt>(group.deflated.size() - written);
    deflate(&stream_, Z_FULL_FLUSH);
    written = group.deflated.size() - stream_.avail_out;
  } while (stream_.avail_out == 0);
  group.deflated.resize(written);
  // The CRC covers the compressed bytes, while the Adler-32 above covers the bytes before
  // compression.
  group.crc = crc32(0, group.deflated.data(), static_cast<uInt>(written));
}

void FramePngEncoder::AppendChunk(std::vector<std::uint8_t>& out, const char* type,
                                  std::span<const std::uint8_t> data) {
  // The length counts the data alone; the CRC covers the type and the data.
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  Append(out, std::span(reinterpret_cast<const std::uint8_t*>(type), 4));
  Append(out, data);
  const uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

const std::vector<std::span<const std::uint8_t>>& FramePngEncoder::Encode(
    const pc::IndexedImage& image) {
  if (image.width != width_ || image.height != height_) {
    width_ = image.width;
    height_ = image.height;
    // Rounded up, so 200 rows give 25 groups. The new groups hold no pixels, which makes the loop
    // below deflate them all.
    groups_.assign((height_ + kRowsPerGroup - 1) / kRowsPerGroup, RowGroup{});
  }
  const std::size_t width = static_cast<std::size_t>(width_);

  // IDAT's length and CRC cover the groups' bytes, so they are brought up to date first.
  std::size_t idat_length = sizeof kZlibHeader + sizeof kFinalBlock + 4;
  uLong adler = adler32(0, nullptr, 0);
  for (std::size_t index = 0; index < groups_.size(); ++index) {
    RowGroup& group = groups_[index];
    const int first_row = static_cast<int>(index) * kRowsPerGroup;
    const std::uint8_t* pixels = image.pixels.data() + first_row * width;
    const std::size_t rows = static_cast<std::size_t>(std::min(kRowsPerGroup, height_ - first_row));
    // The size is compared first, so that memcmp never reads past the pixels of a new, empty
    // group.
    if (group.pixels.size() != rows * width ||
        std::memcmp(group.pixels.data(), pixels, rows * width) != 0) {
      Deflate(image, first_row, group);
    }
    // The sum began at 2 + 5 + 4 = 11 bytes, for the zlib header, the final block and the
    // Adler-32.
    idat_length += group.deflated.size();
    adler = adler32_combine(adler, group.adler, static_cast<z_off_t>(rows * (width + 1)));
  }

  head_.clear();
  Append(head_, kSignature);
  chunk_.clear();
  AppendBigEndian(chunk_, static_cast<std::uint32_t>(width_));
  AppendBigEndian(chunk_, static_cast<std::uint32_t>(height_));
  // 8 bits, palette, deflate, adaptive filtering, no interlace.
  Append(chunk_, std::initializer_list<std::uint8_t>{8, 3, 0, 0, 0});
  AppendChunk(head_, "IHDR", chunk_);
  // The palette is written anew each time, so a change of colours alone deflates nothing.
  AppendChunk(head_, "PLTE", image.palette);
  AppendBigEndian(head_, static_cast<std::uint32_t>(idat_length));
  const std::size_t idat_at = head_.size();
  Append(head_, std::span(reinterpret_cast<const std::uint8_t*>("IDAT"), 4));
  Append(head_, kZlibHeader);
  uLong crc = crc32(0, head_.data() + idat_at, static_cast<uInt>(head_.size() - idat_at));

  pieces_.clear();
  // The span points into head_, which must not grow after this.
  pieces_.push_back(head_);
  for (const RowGroup& group : groups_) {
    pieces_.push_back(group.deflated);
    crc = crc32_combine(crc, group.crc, static_cast<z_off_t>(group.deflated.size()));
  }

  tail_.clear();
  Append(tail_, kFinalBlock);
  AppendBigEndian(tail_, static_cast<std::uint32_t>(adler));
  // Taken before the CRC itself and IEND are appended, as neither belongs to IDAT's checksum.
  crc = crc32(crc, tail_.data(), static_cast<uInt>(tail_.size()));
  AppendBigEndian(tail_, static_cast<std::uint32_t>(crc));
  AppendChunk(tail_, "IEND", {});
  pieces_.push_back(tail_);
  return pieces_;
}

}  // namespace host
