#include "linux_host/recording/webm_shape.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

// The Matroska element IDs of the display size, inside a track's Video.
constexpr std::uint8_t kDisplayWidth[] = {0x54, 0xB0};
constexpr std::uint8_t kDisplayHeight[] = {0x54, 0xBA};
// The header, tracks included, lies well within this.
constexpr std::size_t kHeaderBytes = 4096;

// The unsigned integer element `id` in `bytes`, rewritten to `value` in the
// bytes it already takes; false when it is not there or `value` does not fit.
bool Rewrite(std::vector<std::uint8_t>& bytes, const std::uint8_t (&id)[2], std::uint64_t value) {
  const auto found = std::search(bytes.begin(), bytes.end(), std::begin(id), std::end(id));
  if (bytes.end() - found < 3) return false;
  const std::size_t at = static_cast<std::size_t>(found - bytes.begin()) + 2;
  // A one-byte size: 0x80 | length, a length of 1 to 8.
  const int length = bytes[at] ^ 0x80;
  if (length < 1 || length > 8 || at + 1 + static_cast<std::size_t>(length) > bytes.size()) {
    return false;
  }
  if (length < 8 && value >> (8 * length) != 0) return false;
  for (int i = length - 1; i >= 0; --i) {
    bytes[at + 1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
  return true;
}

}  // namespace

std::optional<std::string> MakeWebmShapeExact(const std::string& path, Size size) {
  if (size.height % 3 == 0) return std::nullopt;  // libavformat's is exact already
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return std::string(std::strerror(errno));
  std::vector<std::uint8_t> header(kHeaderBytes);
  header.resize(std::fread(header.data(), 1, header.size(), file));
  const std::uint64_t third = static_cast<std::uint64_t>(size.height) / 3;
  std::optional<std::string> error;
  if (!Rewrite(header, kDisplayWidth, 4 * third) || !Rewrite(header, kDisplayHeight, 3 * third)) {
    error = "no display size in the WebM header";
  } else if (std::fseek(file, 0, SEEK_SET) != 0 ||
             std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    error = std::strerror(errno);
  }
  if (std::fclose(file) != 0 && !error) error = std::strerror(errno);
  return error;
}

}  // namespace host
