#include "linux_host/picture/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Blends each 8-bit channel of `a` towards `b` by `weight`/256, rounded to
// nearest: (a x (256 - weight) + b x weight + 128) / 256, which stays within 16 bits.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
  std::uint32_t result = 0;
  for (const int shift : {0, 8, 16, 24}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    result |= static_cast<std::uint32_t>((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
  }
  return result;
}

// Blend over whole rows, channel by channel, in a form the compiler turns into
// 16-bit vector arithmetic.
void BlendRow(const std::uint32_t* near, const std::uint32_t* far, int weight, int width,
              std::uint32_t* out) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(near);
  const auto* b = reinterpret_cast<const std::uint8_t*>(far);
  auto* result = reinterpret_cast<std::uint8_t*>(out);
  const auto keep = static_cast<std::uint16_t>(256 - weight);
  const auto take = static_cast<std::uint16_t>(weight);
  const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (std::size_t i = 0; i < bytes; ++i) {
    result[i] =
        static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * keep + b[i] * take + 128) >> 8);
  }
}

}  // namespace

Size PreScaleFactor(Size image, Size destination) {
  return Size{std::max(1, destination.width / image.width),
              std::max(1, destination.height / image.height)};
}

// Output pixel i samples the pre-scaled axis (source x factor pixels) at its
// centre, u = (i + 0.5) x pre / output - 0.5, clamped to the edges as a GPU does.
std::vector<PictureScaler::Tap> PictureScaler::Taps(int source, int factor, int output) {
  const long long pre = static_cast<long long>(source) * factor;
  std::vector<Tap> taps(output);
  for (int i = 0; i < output; ++i) {
    // u x 2 x output, in integers.
    const long long u2m = (2LL * i + 1) * pre - output;
    Tap& tap = taps[i];
    if (u2m <= 0) {
      tap = Tap{0, 0, 0};
      continue;
    }
    const long long whole = u2m / (2LL * output);
    const long long next = std::min(whole + 1, pre - 1);
    tap.near = static_cast<int>(whole / factor);
    tap.far = static_cast<int>(next / factor);
    tap.weight = static_cast<int>((u2m - whole * 2 * output) * 256 / (2LL * output));
    if (tap.near == tap.far) tap.weight = 0;
  }
  return taps;
}

// New vectors rather than resized ones, so that a smaller size gives back the
// memory a larger one took.
void PictureScaler::Resize(Size picture, Size size) {
  picture_size_ = picture;
  size_ = size;
  const Size factor = PreScaleFactor(picture, size);
  rows_ = Taps(picture.height, factor.height, size.height);
  column_runs_ = std::vector<int>(picture.width);
  blended_columns_ = std::vector<BlendedColumn>();
  const std::vector<Tap> columns = Taps(picture.width, factor.width, size.width);
  for (int x = 0; x < size.width; ++x) {
    ++column_runs_[columns[x].near];
    if (columns[x].weight != 0) blended_columns_.push_back(BlendedColumn{x, columns[x]});
  }
  for (ScaledRow& row : scaled_rows_) {
    row.source = -1;
    row.pixels = std::vector<std::uint32_t>(size.width);
  }
}

RowSpan PictureScaler::Scale(const PictureView& picture, const RowSet& changed, bool repaint,
                             Size size, std::uint8_t* target, std::ptrdiff_t pitch) {
  if (picture.size != picture_size_ || size != size_) {
    Resize(picture.size, size);
    repaint = true;
  }
  if (*picture.palette != palette_ || repaint) {
    palette_ = *picture.palette;
    for (int i = 0; i < 256; ++i) {
      colours_[i] = layout_.opaque | (std::uint32_t{palette_[i * 3]} << layout_.red_shift) |
                    (std::uint32_t{palette_[i * 3 + 1]} << layout_.green_shift) |
                    (std::uint32_t{palette_[i * 3 + 2]} << layout_.blue_shift);
    }
    repaint = true;
  }
  for (ScaledRow& row : scaled_rows_) row.source = -1;

  RowSpan span{size.height, 0};
  const std::size_t row_bytes = static_cast<std::size_t>(size.width) * sizeof(std::uint32_t);
  for (int y = 0; y < size.height; ++y) {
    const Tap& tap = rows_[y];
    if (!repaint && !changed.test(tap.near) && !changed.test(tap.far)) continue;
    auto* out = reinterpret_cast<std::uint32_t*>(target + y * pitch);
    const std::uint32_t* near = ScaledAcross(picture, tap.near);
    if (tap.weight == 0) {
      std::memcpy(out, near, row_bytes);
    } else {
      const std::uint32_t* far = ScaledAcross(picture, tap.far);
      BlendRow(near, far, tap.weight, size.width, out);
    }
    span.first = std::min(span.first, y);
    span.end = y + 1;
  }
  if (span.empty()) return RowSpan{};
  return span;
}

const std::uint32_t* PictureScaler::ScaledAcross(const PictureView& picture, int y) {
  for (const ScaledRow& row : scaled_rows_) {
    if (row.source == y) return row.pixels.data();
  }
  // Rows are asked for top to bottom: the one further up is not needed again.
  ScaledRow& row =
      scaled_rows_[0].source < scaled_rows_[1].source ? scaled_rows_[0] : scaled_rows_[1];
  row.source = y;
  const std::uint8_t* source = picture.pixels + static_cast<std::size_t>(y) * picture.size.width;
  std::uint32_t* out = row.pixels.data();
  for (int x = 0; x < picture.size.width; ++x) {
    const std::uint32_t colour = colours_[source[x]];
    for (int repeat = 0; repeat < column_runs_[x]; ++repeat) *out++ = colour;
  }
  for (const BlendedColumn& column : blended_columns_) {
    row.pixels[column.x] = Blend(colours_[source[column.tap.near]],
                                 colours_[source[column.tap.far]], column.tap.weight);
  }
  return row.pixels.data();
}

}  // namespace host
