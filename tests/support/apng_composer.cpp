/*
 * Decodes an animated PNG into the full canvas after each frame. ComposeApng walks the chunks in
 * file order, checks their CRCs and sequence numbers, and gathers a frame's compressed data until
 * the next frame control or the end of the file completes it. The frame is then inflated and
 * unfiltered, the previous frame is disposed of, and the new one is blended onto the canvas. On a
 * failure the error is set and the frames finished so far stay in the result.
 */
#include "tests/support/apng_composer.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace test_support {
namespace {

std::uint32_t Read32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

std::uint16_t Read16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

struct FrameControl {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  double delay_ms = 0;
  // 0 leaves the canvas, 1 clears the frame's rectangle, 2 brings back the canvas from before the
  // frame.
  int dispose = 0;
  int blend = 0;
};

// Picks the neighbour (left, above, upper left) nearest to a + b - c. Ties go to a, then b, and
// the order matters because the encoder made the same choice. With a = 10, b = 20, c = 12 the
// estimate is 18, the distances are 8, 2 and 6, and b is returned.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// The frame's pixels as RGBA, from its zlib data; false when it is not whole.
bool DecodeFrame(const std::vector<std::uint8_t>& data, const FrameControl& control, int channels,
                 std::vector<std::uint8_t>& rgba) {
  const std::size_t row_bytes = control.width * channels;
  // Each row is preceded by one byte that names its filter.
  std::vector<std::uint8_t> raw((row_bytes + 1) * control.height);
  uLongf size = static_cast<uLongf>(raw.size());
  // Data that inflates to too much fails in uncompress; too little shows in the size it writes
  // back.
  if (uncompress(raw.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK ||
      size != raw.size()) {
    return false;
  }
  // The row above the first one counts as zeros.
  std::vector<std::uint8_t> previous(row_bytes, 0);
  std::vector<std::uint8_t> row(row_bytes);
  // Filled with 255 so that RGB pixels, which copy only three bytes, come out opaque.
  rgba.assign(static_cast<std::size_t>(control.width) * control.height * 4, 255);
  for (std::uint32_t y = 0; y < control.height; ++y) {
    const std::uint8_t filter = raw[(row_bytes + 1) * y];
    const std::uint8_t* in = &raw[(row_bytes + 1) * y + 1];
    for (std::size_t i = 0; i < row_bytes; ++i) {
      // The same channel of the pixel to the left, taken from the row already restored and not
      // from the filtered input.
      const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
      const int b = previous[i];
      const int c = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps modulo 256, as the filters require: 250 with a prediction of 10 gives 4.
      row[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
    for (std::uint32_t x = 0; x < control.width; ++x) {
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * control.width + x) * 4];
      std::memcpy(out, &row[x * channels], channels);
    }
    previous = row;
  }
  return true;
}

// Draws `rgba` into `canvas` by the blend op: replacing, or composed over.
void Blend(std::vector<std::uint8_t>& canvas, int width, const FrameControl& control,
           const std::vector<std::uint8_t>& rgba) {
  for (std::uint32_t y = 0; y < control.height; ++y) {
    for (std::uint32_t x = 0; x < control.width; ++x) {
      const std::uint8_t* source = &rgba[(static_cast<std::size_t>(y) * control.width + x) * 4];
      std::uint8_t* target =
          &canvas[((static_cast<std::size_t>(control.top) + y) * width + control.left + x) * 4];
      // Replacing copies the alpha too, so a transparent source pixel erases what was there.
      if (control.blend == 0) {
        std::memcpy(target, source, 4);
        continue;
      }
      // The colours aren't premultiplied, so each is weighted by its alpha and divided by the
      // resulting one. Source 200 with alpha 128 over an opaque 100 gives about 150.2, stored as
      // 150.
      const double alpha = source[3] / 255.0;
      const double under = target[3] / 255.0 * (1 - alpha);
      const double out_alpha = alpha + under;
      for (int i = 0; i < 3; ++i) {
        // Two fully transparent pixels would otherwise divide by zero.
        target[i] = out_alpha == 0 ? 0
                                   : static_cast<std::uint8_t>(
                                         (source[i] * alpha + target[i] * under) / out_alpha + 0.5);
      }
      target[3] = static_cast<std::uint8_t>(out_alpha * 255 + 0.5);
    }
  }
}

void Clear(std::vector<std::uint8_t>& canvas, int width, const FrameControl& control) {
  for (std::uint32_t y = 0; y < control.height; ++y) {
    std::memset(&canvas[((static_cast<std::size_t>(control.top) + y) * width + control.left) * 4],
                0, control.width * 4);
  }
}

}  // namespace

ComposedApng ComposeApng(const std::string& path) {
  ComposedApng result;
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    result.error = "not a PNG";
    return result;
  }
  int channels = 0;
  // Frame controls and fdAT chunks share one count, which starts at 0.
  std::uint32_t next_sequence = 0;
  std::vector<std::uint8_t> canvas;
  std::vector<std::uint8_t> before;  // the canvas before the latest frame
  FrameControl control;
  FrameControl last;
  bool have_frame = false;
  bool has_last = false;
  std::vector<std::uint8_t> data;
  bool ended = false;
  // Completes the frame whose data has been gathered. It runs late, at the next frame control or
  // after the last chunk, because a frame's data may be spread over several chunks. Before the
  // first frame control there is nothing to finish, and that counts as success.
  auto finish_frame = [&]() -> bool {
    if (!have_frame) return true;
    have_frame = false;
    std::vector<std::uint8_t> rgba;
    if (!DecodeFrame(data, control, channels, rgba)) return false;
    if (control.left + control.width > static_cast<std::uint32_t>(result.width) ||
        control.top + control.height > static_cast<std::uint32_t>(result.height)) {
      return false;
    }
    // The frame before is disposed of as it asked.
    if (has_last && last.dispose == 1) Clear(canvas, result.width, last);
    if (has_last && last.dispose == 2) canvas = before;
    // Saved after the disposal and before the drawing, so a later dispose op 2 removes this frame
    // and nothing else.
    before = canvas;
    Blend(canvas, result.width, control, rgba);
    result.frames.push_back(canvas);
    result.delays_ms.push_back(control.delay_ms);
    result.dispose_ops.push_back(control.dispose);
    result.blend_ops.push_back(control.blend);
    last = control;
    // A first frame's dispose-to-previous counts as dispose-to-background.
    if (!has_last && last.dispose == 2) last.dispose = 1;
    has_last = true;
    data.clear();
    return true;
  };
  // A chunk takes 12 bytes besides its body: length, type and CRC, four each.
  for (std::size_t at = 8; at + 12 <= bytes.size() && !ended;) {
    const std::uint32_t length = Read32(&bytes[at]);
    if (at + 12 + length > bytes.size()) break;
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const std::uint8_t* body = &bytes[at + 8];
    // The CRC covers the type and the body but not the length.
    const uLong crc = crc32(0, &bytes[at + 4], length + 4);
    if (crc != Read32(body + length)) {
      result.error = "bad CRC in " + type;
      return result;
    }
    // Moved on before the chunk is handled, so the continue for fdAT can't read the same chunk
    // again; body still points into this one.
    at += 12 + length;
    if (type == "IHDR") {
      result.width = static_cast<int>(Read32(body));
      result.height = static_cast<int>(Read32(body + 4));
      // Bytes 8, 9 and 12 are the bit depth, the colour type (2 is RGB, 6 is RGBA) and the
      // interlace method.
      if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[12] != 0) {
        result.error = "only 8-bit RGB or RGBA without interlace is read";
        return result;
      }
      channels = body[9] == 2 ? 3 : 4;
      canvas.assign(static_cast<std::size_t>(result.width) * result.height * 4, 0);
    } else if (type == "acTL") {
      result.stated_frames = Read32(body);
    } else if (type == "fcTL" || type == "fdAT") {
      if (Read32(body) != next_sequence++) {
        result.error = "sequence numbers out of order at " + type;
        return result;
      }
      if (type == "fdAT") {
        // The first four bytes are the sequence number, not image data.
        data.insert(data.end(), body + 4, body + length);
        continue;
      }
      // Must come before control is overwritten, since the gathered data belongs to the old one.
      if (!finish_frame()) {
        result.error = "frame " + std::to_string(result.frames.size()) + " does not decode";
        return result;
      }
      control.width = Read32(body + 4);
      control.height = Read32(body + 8);
      control.left = Read32(body + 12);
      control.top = Read32(body + 16);
      const std::uint16_t denominator = Read16(body + 22);
      // The delay is a fraction of a second, and a denominator of 0 stands for 100: 3/0 gives 30
      // ms, 1/25 gives 40 ms.
      control.delay_ms = Read16(body + 20) * 1000.0 / (denominator == 0 ? 100 : denominator);
      control.dispose = body[24];
      control.blend = body[25];
      have_frame = true;
    } else if (type == "IDAT") {
      // Part of the animation when a frame control came before it.
      if (have_frame) data.insert(data.end(), body, body + length);
    } else if (type == "IEND") {
      ended = true;
    }
  }
  if (!ended) {
    result.error = "the file ends before IEND";
    return result;
  }
  if (!finish_frame()) result.error = "the last frame does not decode";
  return result;
}

}  // namespace test_support
