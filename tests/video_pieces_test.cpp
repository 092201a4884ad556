// A WebM made in pieces keeps no more pieces open at once than it may, however
// many threads each has, and still writes every frame.
#include "linux_host/recording/video_pieces.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <string>

#include "pc/picture.h"
#include "pc/rom.h"
#include "tests/support/temp_folder.h"

namespace {

using VideoPiecesTest = test_support::TempFolderTest;

// VP9 at its fastest: the pieces' bound is the point, not the pictures.
constexpr host::LibavOption kFastVp9Options[] = {{"deadline", "realtime"}, {"cpu-used", "8"}};
constexpr host::VideoCodec kFastWebm{
    .muxer = "webm", .encoder = "libvpx-vp9", .options = kFastVp9Options};

// The video packets in the file at `path`.
int PacketsIn(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return -1;
  int packets = 0;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) == 0) {
    ++packets;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return packets;
}

TEST_F(VideoPiecesTest, OpensNoMorePiecesAtOnceThanItMay) {
  // Pieces fewer than each one's threads, and more: the bound is the pieces.
  const host::PieceThreads cases[] = {{.pieces = 2, .threads_each = 4},
                                      {.pieces = 3, .threads_each = 1}};
  constexpr int kPieces = 6;
  const pc::Rom rom{};
  for (const host::PieceThreads& threads : cases) {
    const std::string path =
        (folder_ / ("pieces_" + std::to_string(threads.pieces) + ".webm")).string();
    std::string error;
    const std::unique_ptr<host::PiecewiseEncoder> encoder =
        host::PiecewiseEncoder::Open(kFastWebm, host::Size{64, 48}, threads, path, error);
    ASSERT_NE(encoder, nullptr) << error;
    pc::Picture picture;
    picture.mode = 0x13;
    constexpr int kFrames = kPieces * host::kPieceFrames;
    for (int position = 0; position < kFrames; ++position) {
      // A picture that changes, so that every frame is encoded.
      picture.pixels[static_cast<std::size_t>(position) % picture.pixels.size()] = 15;
      picture.dac[15 * 3] = 63;
      const host::RecordingMoment moment{.position = static_cast<std::uint64_t>(position),
                                         .last = position + 1 == kFrames};
      ASSERT_EQ(encoder->Add(picture, rom, moment), std::nullopt) << position;
      ASSERT_LE(encoder->MostPiecesOpen(), threads.pieces) << position;
    }
    EXPECT_EQ(encoder->MostPiecesOpen(), threads.pieces);
    ASSERT_EQ(encoder->Finish(kFrames), std::nullopt);
    EXPECT_EQ(PacketsIn(path), kFrames) << path;
  }
}

}  // namespace
