/*
 * Writes an animated GIF while the pictures are still arriving. Put cuts each picture down to the
 * rectangle that differs from canvas_ and, as long as global_ is empty, queues it with a palette
 * number. When the queue reaches a limit, or at Finish, WriteWaitingFrames chooses the global
 * colour map, writes the file's head and empties the queue; from then on Put writes directly
 * through WriteFrame. The failing step leaves errno in saved_errno_ for Error to read. Finish
 * closes the file, so no Put may follow it.
 */
#include "linux_host/recording/gif_stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux_host/recording/recording_picture.h"

namespace host {
namespace {

constexpr int kColours = 256;
// The frames that wait for the global colour map's choice: the intro's
// flash and fade-in take a few seconds, and then one palette holds.
constexpr std::size_t kMostWaitingFrames = 350;
// 8 MiB, or 8388608 bytes. Full 320 x 200 pictures take 64000 bytes each, so the 132nd of them
// reaches this limit well before the frame count does.
constexpr std::size_t kMostWaitingBytes = 8 << 20;

// giflib's reason, or the system's for a failed write.
std::string GifError(int code, int saved_errno) {
  if ((code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL ||
       code == E_GIF_ERR_CLOSE_FAILED || code == E_GIF_ERR_OPEN_FAILED) &&
      saved_errno != 0) {
    return std::strerror(saved_errno);
  }
  // GifErrorString returns null for a code it does not know, and the bare number is reported
  // instead.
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
  // GifMakeMapObject copies the colours, so the local array may go out of scope.
  return ColourMap(GifMakeMapObject(kColours, colours));
}

bool SameColour(const pc::IndexedImage& a, std::size_t a_at, const pc::IndexedImage& b,
                std::size_t b_at) {
  const int i = a.pixels[a_at] * 3;
  const int j = b.pixels[b_at] * 3;
  return a.palette[i] == b.palette[j] && a.palette[i + 1] == b.palette[j + 1] &&
         a.palette[i + 2] == b.palette[j + 2];
}

// NETSCAPE2.0: play the animation again and again.
bool PutLoop(GifFileType* gif) {
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

std::unique_ptr<GifStream> GifStream::Open(const std::string& path, std::string& error) {
  int code = 0;
  errno = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
  if (gif == nullptr) {
    error = GifError(code, errno);
    return nullptr;
  }
  EGifSetGifVersion(gif, true);
  return std::unique_ptr<GifStream>(new GifStream(gif));
}

GifStream::~GifStream() {
  // gif_ is still set here only when Finish was not called or failed before closing. The result of
  // this close is dropped.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

std::string GifStream::Error() const {
  return GifError(gif_->Error, saved_errno_);
}

GifStream::Rect GifStream::ChangedRect(const pc::IndexedImage& image) const {
  const int width = image.width;
  const int height = image.height;
  if (canvas_.pixels.empty()) return {0, 0, width, height};
  // Under equal palettes equal indices mean equal colours, so a row can be compared as bytes.
  // Otherwise the pixels must be looked up in both palettes.
  const bool same_palette = image.palette == canvas_.palette;
  auto same = [&](int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y) * width + x;
    return same_palette ? image.pixels[at] == canvas_.pixels[at]
                        : SameColour(image, at, canvas_, at);
  };
  auto row_same = [&](int y) {
    if (same_palette) {
      const std::size_t at = static_cast<std::size_t>(y) * width;
      return std::memcmp(&image.pixels[at], &canvas_.pixels[at], width) == 0;
    }
    for (int x = 0; x < width; ++x) {
      if (!same(x, y)) return false;
    }
    return true;
  };
  // An unchanged picture comes back as one pixel, not as an empty rectangle, so Put still has a
  // frame to carry its delay.
  return FindChangedRect(width, height, row_same, same);
}

int GifStream::PaletteId(const Palette& palette) {
  const auto [entry, added] = palette_ids_.try_emplace(palette, static_cast<int>(palettes_.size()));
  if (added) palettes_.push_back(palette);
  return entry->second;
}

std::optional<std::string> GifStream::Put(const pc::IndexedImage& image, std::int64_t delay) {
  const Rect rect = ChangedRect(image);
  Frame frame{.rect = rect, .delay = delay};
  frame.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * rect.width],
                &image.pixels[static_cast<std::size_t>(rect.top + y) * image.width + rect.left],
                rect.width);
  }
  canvas_ = image;
  // Once the map is chosen palettes are compared by value, so the frame needs no palette number.
  if (global_) {
    if (!WriteFrame(frame, image.palette)) return Error();
    return std::nullopt;
  }
  frame.palette = PaletteId(image.palette);
  waiting_bytes_ += frame.pixels.size();
  waiting_.push_back(std::move(frame));
  // Tested after the frame is queued, so the frame that reaches a limit is written along with the
  // others.
  if (waiting_.size() >= kMostWaitingFrames || waiting_bytes_ >= kMostWaitingBytes) {
    if (!WriteWaitingFrames()) return Error();
  }
  return std::nullopt;
}

bool GifStream::WriteWaitingFrames() {
  std::vector<int> uses(palettes_.size(), 0);
  for (const Frame& frame : waiting_) ++uses[frame.palette];
  // Copied by value, because palettes_ is emptied below while WriteFrame needs the global palette
  // for the rest of the file. On a tie the palette seen first wins.
  global_ = palettes_[std::max_element(uses.begin(), uses.end()) - uses.begin()];
  const ColourMap global_map = MakeColourMap(*global_);
  errno = 0;
  bool ok = EGifPutScreenDesc(gif_, kRecordingWidth, kRecordingHeight, 8, 0, global_map.get()) ==
                GIF_OK &&
            PutLoop(gif_);
  for (std::size_t i = 0; ok && i < waiting_.size(); ++i) {
    ok = WriteFrame(waiting_[i], palettes_[waiting_[i].palette]);
  }
  // Read before the clean-up below, which could change errno. It also covers a failure in the
  // screen descriptor or the loop extension, where WriteFrame never ran.
  saved_errno_ = errno;
  waiting_ = {};
  waiting_bytes_ = 0;
  palettes_ = {};
  palette_ids_ = {};
  return ok;
}

// Relies on global_ being set, and on the screen descriptor being written already. A frame whose
// palette equals the global one goes out without a local map, which saves 768 bytes.
bool GifStream::WriteFrame(const Frame& frame, const Palette& palette) {
  GraphicsControlBlock control{};
  // Leaves the frame in place, so the next rectangle is drawn over it; other disposal would break
  // the composition canvas_ stands for.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(std::min<std::int64_t>(frame.delay, 0xFFFF));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const ColourMap local = palette == *global_ ? ColourMap() : MakeColourMap(palette);
  // giflib keeps a copy of the last local map and, given none, drops its
  // pointer without freeing it.
  if (!local && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  errno = 0;
  const bool ok =
      EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
      EGifPutImageDesc(gif_, frame.rect.left, frame.rect.top, frame.rect.width, frame.rect.height,
                       false, local.get()) == GIF_OK &&
      EGifPutLine(gif_, const_cast<GifPixelType*>(frame.pixels.data()),
                  static_cast<int>(frame.pixels.size())) == GIF_OK;
  saved_errno_ = errno;
  return ok;
}

std::optional<std::string> GifStream::Finish() {
  if (!global_ && !WriteWaitingFrames()) return Error();
  int code = 0;
  errno = 0;
  GifFileType* gif = gif_;
  // Cleared before closing, so the destructor does not close the file a second time, even when
  // this close fails.
  gif_ = nullptr;
  if (EGifCloseFile(gif, &code) != GIF_OK) return GifError(code, errno);
  return std::nullopt;
}

}  // namespace host
