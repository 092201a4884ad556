/*
 * Scales an indexed picture to 32-bit pixels and redraws just the output rows that depend on a
 * changed source row. Scale compares the new picture with its saved copy of the last one, converts
 * the changed rows to colours, and has ScaleRow blend them with the taps worked out for each axis.
 * The caller has to pass the same buffer again, because rows that are skipped keep what the
 * previous call put there.
 */
#include "linux_host/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The difference may be negative; adding 128 before the arithmetic shift rounds it to nearest.
// With weight 128, going from 10 to 20 adds 1408 >> 8 = 5, and from 20 to 10 adds -1152 >> 8 = -5,
// so both give 15.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  std::uint32_t result = 0xFF000000u;
  for (const int shift : {0, 8, 16}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    result |= static_cast<std::uint32_t>(ca + (((cb - ca) * weight + 128) >> 8)) << shift;
  }
  return result;
}

}  // namespace

// Output pixel i samples the pre-scaled axis (source x factor pixels) at its
// centre, u = (i + 0.5) x pre / output - 0.5, clamped to the edges as a GPU does.
std::vector<PictureScaler::Tap> PictureScaler::Taps(int source, int factor, int output) {
  const long long pre = static_cast<long long>(source) * factor;
  std::vector<Tap> taps(output);
  // With source 320, factor 2 and output 800, i = 2 gives u2m = 5 * 640 - 800 = 2400, so whole = 1
  // and next = 2. These are source pixels 0 and 1, with weight 800 * 256 / 1600 = 128, an even
  // mix.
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
    // Both neighbours are repeats of one source pixel, so there is nothing to mix, and weight 0
    // lets Blend return at once.
    if (tap.near == tap.far) tap.weight = 0;
  }
  return taps;
}

RowSpan PictureScaler::Scale(const pc::IndexedImage& image, Size size,
                             std::vector<std::uint32_t>& out, bool redraw_all) {
  const Size image_size{image.width, image.height};
  const std::size_t out_pixels = static_cast<std::size_t>(size.width) * size.height;
  // The taps hold for one pair of sizes. A buffer of another length cannot hold the previous
  // result, so it too forces a full redraw.
  if (image_size != image_size_ || size != size_ || out.size() != out_pixels) {
    image_size_ = image_size;
    size_ = size;
    const Size factor = PreScaleFactor(image_size, size);
    columns_ = Taps(image.width, factor.width, size.width);
    rows_ = Taps(image.height, factor.height, size.height);
    out.assign(out_pixels, 0);
    redraw_all = true;
  }
  // A palette change can recolour any row although its indices are the same. The length check also
  // keeps the memcmp below within previous_pixels_.
  if (image.palette != previous_palette_ || previous_pixels_.size() != image.pixels.size()) {
    redraw_all = true;
  }

  // Which source rows changed since the previous picture.
  std::vector<bool> changed(image.height, redraw_all);
  if (!redraw_all) {
    for (int y = 0; y < image.height; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * image.width;
      changed[y] = std::memcmp(&image.pixels[start], &previous_pixels_[start], image.width) != 0;
    }
  }
  previous_pixels_ = image.pixels;
  previous_palette_ = image.palette;

  // Colours of unchanged rows stay as they were: the palette is the same then.
  colours_.resize(image.pixels.size());
  for (int y = 0; y < image.height; ++y) {
    if (!changed[y]) continue;
    const std::size_t start = static_cast<std::size_t>(y) * image.width;
    for (std::size_t i = start; i < start + image.width; ++i) {
      const std::uint8_t* rgb = &image.palette[image.pixels[i] * 3];
      colours_[i] =
          0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
  }

  // Starts inverted so that the first row drawn sets both ends. Rows inside the final span may
  // have been skipped; they still hold valid earlier output.
  RowSpan span{size.height, 0};
  for (int y = 0; y < size.height; ++y) {
    // An output row can mix two source rows, so a change in either one makes it stale.
    if (!changed[rows_[y].near] && !changed[rows_[y].far]) continue;
    ScaleRow(y, &out[static_cast<std::size_t>(y) * size.width]);
    span.first = std::min(span.first, y);
    span.end = y + 1;
  }
  if (span.empty()) return RowSpan{};
  return span;
}

// Blends across within both source rows first, then down between the two results. Both rows of
// colours_ must be current, which is why Scale converts every changed row before it draws.
void PictureScaler::ScaleRow(int y, std::uint32_t* out) {
  const Tap& row = rows_[y];
  const std::uint32_t* near = &colours_[static_cast<std::size_t>(row.near) * image_size_.width];
  const std::uint32_t* far = &colours_[static_cast<std::size_t>(row.far) * image_size_.width];
  for (int x = 0; x < size_.width; ++x) {
    const Tap& column = columns_[x];
    const std::uint32_t top = Blend(near[column.near], near[column.far], column.weight);
    const std::uint32_t bottom = Blend(far[column.near], far[column.far], column.weight);
    out[x] = Blend(top, bottom, row.weight);
  }
}

}  // namespace host
