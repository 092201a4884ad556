/*
 * Turns rendered pictures into libav frames, either scaled YUV or plain RGB. The scaled path works
 * by difference: Fill renders palette indices, ChangedRows compares them with the previous call's,
 * the scaler brings scaled_ up to date, and swscale converts just the rows the scaler reports. So
 * previous_, scaled_ and the caller's frame advance together, and the frame passed in must still
 * hold the last Fill's result. The RGB path keeps no state and rewrites the whole picture.
 */
#include "linux_host/recording/video_frames.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "linux_host/recording/recording_picture.h"
#include "pc/picture_render.h"

namespace host {

std::unique_ptr<ScaledFrames> ScaledFrames::Make(Size size, std::string& error) {
  // Source and target sizes are equal, so swscale changes only the pixel format; scaler_ has done
  // the scaling by then.
  SwsContext* converter =
      sws_getContext(size.width, size.height, AV_PIX_FMT_BGRA, size.width, size.height,
                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  if (converter == nullptr) {
    error = "cannot convert to YUV 4:2:0";
    return nullptr;
  }
  return std::unique_ptr<ScaledFrames>(new ScaledFrames(size, converter));
}

ScaledFrames::~ScaledFrames() {
  sws_freeContext(converter_);
}

// The conversion's BT.601 colours in the video range.
FrameFormat ScaledFrames::format() const {
  return FrameFormat{.size = size_,
                     .pixels = AV_PIX_FMT_YUV420P,
                     .colorspace = AVCOL_SPC_SMPTE170M,
                     .range = AVCOL_RANGE_MPEG};
}

RowSet ScaledFrames::ChangedRows(const pc::IndexedImage& image) {
  RowSet changed;
  const bool same_size = previous_.size() == image.pixels.size();
  for (int y = 0; y < image.height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * image.width;
    // On the first call previous_ is empty, so same_size is false, every row is marked and memcmp
    // is not reached.
    if (!same_size || std::memcmp(&image.pixels[start], &previous_[start], image.width) != 0) {
      changed.set(y);
    }
  }
  previous_ = image.pixels;
  return changed;
}

void ScaledFrames::Fill(const pc::Picture& picture, const pc::Rom& rom, AVFrame& frame) {
  const pc::IndexedImage image = pc::RenderPicture(picture, rom);
  // Only indices are compared, so a change of palette alone marks no row; the scaler gets the
  // palette itself.
  const RowSet changed = ChangedRows(image);
  scaled_.resize(static_cast<std::size_t>(size_.width) * size_.height);
  const RowSpan rows = scaler_.Scale(
      PictureView{Size{image.width, image.height}, image.pixels.data(), &image.palette}, changed,
      false, size_, reinterpret_cast<std::uint8_t*>(scaled_.data()),
      size_.width * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)));
  if (rows.empty()) return;
  // 4:2:0 chroma covers rows in pairs: convert from an even row.
  const int first = rows.first & ~1;
  // Rows 5 up to but not including 7 become 4 up to 8; with an odd frame height the cap keeps the
  // last, unpaired row inside the picture.
  const int end = std::min(size_.height, (rows.end + 1) & ~1);
  const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(
      scaled_.data() + static_cast<std::size_t>(first) * size_.width)};
  const int source_stride[1] = {size_.width * 4};
  std::uint8_t* planes[3];
  for (int plane = 0; plane < 3; ++plane) {
    // The chroma planes have half the rows: from first = 4, luma starts at row 4 and chroma at row
    // 2.
    const int row = plane == 0 ? first : first / 2;
    planes[plane] = frame.data[plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[plane];
  }
  // Each slice is converted on its own, as if it were the top of a picture.
  sws_scale(converter_, source, source_stride, 0, end - first, planes, frame.linesize);
}

FrameFormat RgbFrames::format() const {
  return FrameFormat{.size = Size{kRecordingWidth, kRecordingHeight}, .pixels = AV_PIX_FMT_RGB24};
}

void RgbFrames::Fill(const pc::Picture& picture, const pc::Rom& rom, AVFrame& frame) {
  const pc::IndexedImage image = RenderRecordingPicture(picture, rom);
  for (int y = 0; y < image.height; ++y) {
    // Rows are found by linesize, as libav may pad them beyond width * 3 bytes.
    std::uint8_t* out = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      // The palette holds three bytes per colour: index 5 reads bytes 15 to 17.
      const std::uint8_t* colour = &image.palette[in[x] * 3];
      out[x * 3] = colour[0];
      out[x * 3 + 1] = colour[1];
      out[x * 3 + 2] = colour[2];
    }
  }
}

}  // namespace host
