/*
 * Writes an animated PNG piece by piece, so that no more than the last frame has to be kept in
 * memory. Open writes the signature and header chunks, Put adds one frame cut down to the
 * rectangle that changed, and Finish ends the file and goes back to fill in the frame count.
 * Chunks gather in out_ until WriteOut sends them, while chunk_ is scratch space for the data of
 * the chunk being built. Finish must come last, as it gives up the descriptor.
 */
#include "linux_host/recording/apng_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Where acTL's data is: after the signature and IHDR's 25 bytes, and acTL's
// length and type.
constexpr off_t kFrameCountAt = 8 + 25 + 8;
constexpr int kCompressionLevel = 6;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kDisposeNone = 0;
constexpr std::uint8_t kBlendSource = 0;
constexpr int kMillisecondsPerSecond = 1000;

// PNG numbers are big-endian: 320 becomes the bytes 00 00 01 40.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.insert(out.end(),
             {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
              static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.insert(out.end(), {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// The checksum covers the chunk's type and data but not its length, as PNG requires.
std::uint32_t ChunkCrc(const char* type, std::span<const std::uint8_t> data) {
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // zlib takes no data as a request for the starting value.
  if (data.empty()) return static_cast<std::uint32_t>(crc);
  return static_cast<std::uint32_t>(crc32(crc, data.data(), static_cast<uInt>(data.size())));
}

// Writes all of `bytes`; the errno of a failure, or 0.
int WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    // A signal may interrupt the write before any byte is taken; nothing is lost, so it is simply
    // tried again.
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and could repeat forever, so it is reported as a full disk.
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::unique_ptr<ApngStream> ApngStream::Open(const std::string& path, int width, int height,
                                             std::string& error) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // From here on the object owns the descriptor, so each early return below closes it through the
  // destructor.
  std::unique_ptr<ApngStream> stream(new ApngStream(descriptor, width, height));
  if (deflateInit(&stream->stream_, kCompressionLevel) != Z_OK) {
    error = "out of memory";
    return nullptr;
  }
  stream->out_.assign(std::begin(kSignature), std::end(kSignature));
  std::vector<std::uint8_t>& header = stream->chunk_;
  header.clear();
  Append32(header, static_cast<std::uint32_t>(width));
  Append32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
  stream->AppendChunk("IHDR", header);
  header.clear();
  // acTL has to follow IHDR directly, because Finish overwrites this count at the fixed offset
  // kFrameCountAt, 8 + 25 + 8 = 41.
  Append32(header, 0);  // the frame count, stated at the end
  Append32(header, 0);  // played again and again
  stream->AppendChunk("acTL", header);
  // Writing the headers now makes an unwritable file fail at the start and not at the first frame.
  if (const std::optional<std::string> failure = stream->WriteOut()) {
    error = *failure;
    return nullptr;
  }
  return stream;
}

ApngStream::ApngStream(int descriptor, int width, int height)
    : descriptor_(descriptor), width_(width), height_(height) {}

ApngStream::~ApngStream() {
  deflateEnd(&stream_);
  if (descriptor_ >= 0) close(descriptor_);
}

// The length field counts the data alone, without type and checksum. `type` must have four
// characters.
void ApngStream::AppendChunk(const char* type, std::span<const std::uint8_t> data) {
  Append32(out_, static_cast<std::uint32_t>(data.size()));
  out_.insert(out_.end(), type, type + 4);
  out_.insert(out_.end(), data.begin(), data.end());
  Append32(out_, ChunkCrc(type, data));
}

std::optional<std::string> ApngStream::WriteOut() {
  const int failure = WriteAll(descriptor_, out_);
  // Cleared even after a failure: the bytes are not kept for another try, so the file is
  // incomplete from then on.
  out_.clear();
  if (failure != 0) return std::strerror(failure);
  return std::nullopt;
}

ApngStream::Rect ApngStream::ChangedRect(std::span<const std::uint8_t> rgb) const {
  // Nothing has been shown yet, so the first frame covers the whole canvas, as the format demands
  // of a frame stored in IDAT.
  if (shown_.empty()) return {0, 0, width_, height_};
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 3;
  // Whole rows are compared in one go, which spares the pixel-by-pixel test where a row is
  // unchanged.
  auto row_same = [&](int y) {
    return std::memcmp(&rgb[y * row_bytes], &shown_[y * row_bytes], row_bytes) == 0;
  };
  auto same = [&](int x, int y) {
    const std::size_t at = y * row_bytes + static_cast<std::size_t>(x) * 3;
    return std::memcmp(&rgb[at], &shown_[at], 3) == 0;
  };
  return FindChangedRect(width_, height_, row_same, same);
}

bool ApngStream::Deflate(std::span<const std::uint8_t> rgb, const Rect& rect) {
  const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * 3;
  // PNG puts a filter byte before each row: a full 320 x 200 frame takes (960 + 1) * 200 = 192200
  // bytes.
  filtered_.resize((row_bytes + 1) * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    std::uint8_t* row = &filtered_[(row_bytes + 1) * y];
    row[0] = kFilterNone;
    std::memcpy(row + 1, &rgb[(static_cast<std::size_t>(rect.top + y) * width_ + rect.left) * 3],
                row_bytes);
  }
  // Each frame must be a zlib stream of its own; the reset starts a new one while keeping the
  // allocated state.
  deflateReset(&stream_);
  // deflateBound gives the worst-case size, so a single call with Z_FINISH can complete the
  // stream. The unused tail is trimmed afterwards.
  deflated_.resize(deflateBound(&stream_, static_cast<uLong>(filtered_.size())));
  stream_.next_in = filtered_.data();
  stream_.avail_in = static_cast<uInt>(filtered_.size());
  stream_.next_out = deflated_.data();
  stream_.avail_out = static_cast<uInt>(deflated_.size());
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
  deflated_.resize(deflated_.size() - stream_.avail_out);
  return true;
}

std::optional<std::string> ApngStream::Put(std::span<const std::uint8_t> rgb, int delay_ms) {
  const Rect rect = ChangedRect(rgb);
  if (!Deflate(rgb, rect)) return "the frame could not be compressed";
  chunk_.clear();
  // fcTL and fdAT chunks share one running number, while IDAT carries none: the first frame uses
  // 0, the second 1 and 2, the third 3 and 4. A gap or a swapped order makes the file invalid.
  Append32(chunk_, sequence_++);
  Append32(chunk_, static_cast<std::uint32_t>(rect.width));
  Append32(chunk_, static_cast<std::uint32_t>(rect.height));
  Append32(chunk_, static_cast<std::uint32_t>(rect.left));
  Append32(chunk_, static_cast<std::uint32_t>(rect.top));
  // The delay is a 16-bit fraction of a second, here 14/1000 for 14 ms, so delay_ms must stay
  // within 0 to 65535.
  Append16(chunk_, static_cast<std::uint16_t>(delay_ms));
  Append16(chunk_, kMillisecondsPerSecond);
  // The previous picture stays on the canvas and the rectangle's pixels replace what lies under
  // them, which is why storing just the changed part is enough.
  chunk_.insert(chunk_.end(), {kDisposeNone, kBlendSource});
  AppendChunk("fcTL", chunk_);
  if (frames_ == 0) {
    // The first frame is the file's own image too.
    AppendChunk("IDAT", deflated_);
  } else {
    chunk_.clear();
    Append32(chunk_, sequence_++);
    chunk_.insert(chunk_.end(), deflated_.begin(), deflated_.end());
    AppendChunk("fdAT", chunk_);
  }
  ++frames_;
  // Keeps the full frame, not the rectangle, since the next ChangedRect compares against all of
  // it.
  shown_.assign(rgb.begin(), rgb.end());
  return WriteOut();
}

std::optional<std::string> ApngStream::Finish() {
  AppendChunk("IEND", {});
  if (auto failure = WriteOut()) return failure;
  chunk_.clear();
  // Rebuilds acTL's data, the count and the 0 for endless play, because its checksum changes with
  // the count. The 8 data bytes and 4 checksum bytes replace the old ones in place, so the file
  // must be seekable; on a pipe pwrite fails.
  Append32(chunk_, static_cast<std::uint32_t>(frames_));
  Append32(chunk_, 0);
  std::vector<std::uint8_t> count = chunk_;
  Append32(count, ChunkCrc("acTL", chunk_));
  if (pwrite(descriptor_, count.data(), count.size(), kFrameCountAt) !=
      static_cast<ssize_t>(count.size())) {
    return std::strerror(errno);
  }
  const int descriptor = descriptor_;
  // Given up before closing, so that the destructor does not close the same number again, even
  // when close reports an error.
  descriptor_ = -1;
  if (close(descriptor) != 0) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace host
