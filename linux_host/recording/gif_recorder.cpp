/*
 * Turns the recording's pictures into an animated GIF in two phases. Add compares each rendered
 * picture with shown_ and stores just the changed rectangle, with its position and palette number;
 * a picture without a change is dropped. Finish then opens the file and writes everything at once,
 * since the global colour map comes before the frames and can be chosen only when the uses of each
 * palette are counted. A frame's delay follows from the position of the next one, so the caller
 * gives Finish the end position for the last.
 */
#include "linux_host/recording/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "linux_host/recording/recording_picture.h"
#include "linux_host/recording/recording_timeline.h"

namespace host {
namespace {

constexpr int kColours = 256;
constexpr std::uint64_t kRetracesPerFrame = 2;

// giflib's reason, or the system's for a failed write.
std::string GifError(int code, int saved_errno) {
  // errno says something only when a file operation failed. For other codes it may be left over
  // from an earlier call, so giflib's own text is used.
  if ((code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL ||
       code == E_GIF_ERR_CLOSE_FAILED || code == E_GIF_ERR_OPEN_FAILED) &&
      saved_errno != 0) {
    return std::strerror(saved_errno);
  }
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

struct ColourMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapDeleter>;

ColourMap MakeColourMap(const std::array<std::uint8_t, 256 * 3>& palette) {
  GifColorType colours[kColours];
  for (int i = 0; i < kColours; ++i) {
    colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  }
  return ColourMap(GifMakeMapObject(kColours, colours));
}

// Compares the colours behind two indices, because one index can stand for different colours under
// two palettes. Index 5, for example, reads bytes 15, 16 and 17 of its palette.
bool SameColour(const pc::IndexedImage& a, std::size_t a_at, const pc::IndexedImage& b,
                std::size_t b_at) {
  const int i = a.pixels[a_at] * 3;
  const int j = b.pixels[b_at] * 3;
  return a.palette[i] == b.palette[j] && a.palette[i + 1] == b.palette[j + 1] &&
         a.palette[i + 2] == b.palette[j + 2];
}

// Writes the whole file from the kept frames; false with `gif->Error` set on failure.
bool PutLoop(GifFileType* gif) {
  // NETSCAPE2.0: play the animation again and again.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

// Takes positions 0, 2, 4 and so on, and the last moment whatever its position, so a recording
// that ends on position 7 still offers that picture.
bool GifEncoder::Wants(const RecordingMoment& moment) const {
  return moment.last || moment.position % kRetracesPerFrame == 0;
}

// Trims equal rows from top and bottom, then finds the outermost changed columns in the rows
// between. Changes at (10, 5) and (20, 8) alone give left 10, top 5, width 11 and height 4. The
// first picture gives the whole frame; no change gives width 0, which Add tests for.
GifEncoder::Rect GifEncoder::ChangedRect(const pc::IndexedImage& image) const {
  const int width = image.width;
  const int height = image.height;
  if (shown_.pixels.empty()) return {0, 0, width, height};
  const bool same_palette = image.palette == shown_.palette;
  auto same = [&](int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y) * width + x;
    return same_palette ? image.pixels[at] == shown_.pixels[at] : SameColour(image, at, shown_, at);
  };
  auto row_same = [&](int y) {
    if (same_palette) {
      const std::size_t at = static_cast<std::size_t>(y) * width;
      return std::memcmp(&image.pixels[at], &shown_.pixels[at], width) == 0;
    }
    for (int x = 0; x < width; ++x) {
      if (!same(x, y)) return false;
    }
    return true;
  };
  int top = 0;
  while (top < height && row_same(top)) ++top;
  if (top == height) return {};
  // This needs no bound of its own: row `top` is known to differ, so the loop stops there at the
  // latest.
  int bottom = height;
  while (row_same(bottom - 1)) --bottom;
  int left = width;
  int right = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < left; ++x) {
      if (!same(x, y)) {
        left = x;
        break;
      }
    }
    for (int x = width - 1; x >= right; --x) {
      if (!same(x, y)) {
        right = x + 1;
        break;
      }
    }
  }
  return {left, top, right - left, bottom - top};
}

// Numbers palettes in the order they first appear. The size read before the insertion is the index
// that push_back then fills; a known palette returns its old number.
int GifEncoder::PaletteId(const Palette& palette) {
  const auto [entry, added] = palette_ids_.try_emplace(palette, static_cast<int>(palettes_.size()));
  if (added) palettes_.push_back(palette);
  return entry->second;
}

std::optional<std::string> GifEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                           const RecordingMoment& moment) {
  const pc::IndexedImage image = RenderRecordingPicture(picture, rom);
  const Rect rect = ChangedRect(image);
  // Nothing changed: the frame before simply lasts longer.
  if (rect.width == 0) return std::nullopt;
  Frame frame{.position = moment.position, .rect = rect, .palette = PaletteId(image.palette)};
  frame.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * rect.width],
                &image.pixels[static_cast<std::size_t>(rect.top + y) * image.width + rect.left],
                rect.width);
  }
  frames_.push_back(std::move(frame));
  // Skipped for a dropped picture, whose colours are those of shown_ already.
  shown_ = image;
  return std::nullopt;
}

std::optional<std::string> GifEncoder::Finish(std::uint64_t end) {
  if (frames_.empty()) return "the recording holds no picture";
  std::vector<int> uses(palettes_.size(), 0);
  for (const Frame& frame : frames_) ++uses[frame.palette];
  const int global = static_cast<int>(std::max_element(uses.begin(), uses.end()) - uses.begin());
  const ColourMap global_map = MakeColourMap(palettes_[global]);

  int error = 0;
  errno = 0;
  GifFileType* gif = EGifOpenFileName(path_.c_str(), false, &error);
  if (gif == nullptr) return GifError(error, errno);
  // Must come before the screen descriptor, which writes the file's signature: the graphics
  // control extension belongs to GIF89a.
  EGifSetGifVersion(gif, true);
  bool ok =
      EGifPutScreenDesc(gif, kRecordingWidth, kRecordingHeight, 8, 0, global_map.get()) == GIF_OK &&
      PutLoop(gif);
  for (std::size_t i = 0; ok && i < frames_.size(); ++i) {
    Frame& frame = frames_[i];
    const std::uint64_t next = i + 1 < frames_.size() ? frames_[i + 1].position : end;
    // Both times are rounded before they are subtracted, so rounding errors do not add up over the
    // frames. Frames kept at positions 0, 2 and 8 last until 2, 8 and `end`.
    const std::int64_t delay =
        PositionToCentiseconds(next) - PositionToCentiseconds(frame.position);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    // The format stores a delay in 16 bits, so a longer one is cut to 65535 hundredths.
    control.DelayTime = static_cast<int>(std::min<std::int64_t>(delay, 0xFFFF));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const ColourMap local =
        frame.palette == global ? ColourMap() : MakeColourMap(palettes_[frame.palette]);
    // giflib keeps a copy of the last local map and, given none, drops its
    // pointer without freeing it.
    if (!local && gif->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    // The rectangle's rows lie one after another without gaps, so a single EGifPutLine call takes
    // them all.
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
         EGifPutImageDesc(gif, frame.rect.left, frame.rect.top, frame.rect.width, frame.rect.height,
                          false, local.get()) == GIF_OK &&
         EGifPutLine(gif, frame.pixels.data(), static_cast<int>(frame.pixels.size())) == GIF_OK;
  }
  const int saved_errno = errno;
  if (!ok) {
    // The reason is built before closing, because EGifCloseFile frees `gif`.
    const std::string reason = GifError(gif->Error, saved_errno);
    EGifCloseFile(gif, &error);
    return reason;
  }
  errno = 0;
  if (EGifCloseFile(gif, &error) != GIF_OK) return GifError(error, errno);
  return std::nullopt;
}

std::unique_ptr<RecordingEncoder> StartGifEncoder(const EncoderStart& start,
                                                  std::string& /*error*/) {
  // No file is touched yet; a path that cannot be opened is reported by Finish.
  return std::make_unique<GifEncoder>(start.path);
}

}  // namespace host
