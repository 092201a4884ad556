// A video made in pieces at once: the run cut into pieces of kPieceFrames
// frames, each encoded by an encoder of its own on a thread of its own, each
// piece starting with a key frame, and the packets muxed in the run's order.
// One VP9 encoder keeps fewer than three cores busy however many threads it is
// given; several at once keep them all. At most PiecesAtOnce pieces are open:
// the next waits for the oldest to be written, so that the memory is bounded
// by the frame size, not the run's length.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "linux_host/recording/libav_output.h"
#include "linux_host/recording/recording_encoder.h"

namespace host {

// Two seconds of retraces.
inline constexpr int kPieceFrames = 140;

// How many pieces are encoded at once at `size`, and with how many threads
// each: as many as the cores take, as few as keep the encoders' memory within
// kVideoMemoryBudget.
struct PieceThreads {
  int pieces = 1;
  int threads_each = 1;
};
PieceThreads PiecesAtOnce(Size size);

class PiecewiseEncoder final : public RecordingEncoder {
 public:
  // The encoder for frames of `size`, the file's header written, or nothing
  // with the reason in `error`; with `threads` pieces at once, PiecesAtOnce's
  // unless given.
  static std::unique_ptr<PiecewiseEncoder> Open(const VideoCodec& codec, Size size,
                                                const std::string& path, std::string& error);
  static std::unique_ptr<PiecewiseEncoder> Open(const VideoCodec& codec, Size size,
                                                PieceThreads threads, const std::string& path,
                                                std::string& error);
  ~PiecewiseEncoder() override;

  // The most pieces that were open at once so far: never more than the
  // threads' `pieces`, which bounds the memory.
  int MostPiecesOpen() const { return most_open_; }

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

  struct Piece;

 private:
  PiecewiseEncoder(const VideoCodec& codec, Size size, PieceThreads threads, std::string path,
                   std::unique_ptr<LibavMuxer> muxer, std::unique_ptr<LibavEncoder> first);
  // Waits for the oldest piece and writes its packets.
  std::optional<std::string> WriteOldest();

  const VideoCodec& codec_;
  const Size size_;
  const PieceThreads threads_;
  const std::string path_;
  std::unique_ptr<LibavMuxer> muxer_;
  std::unique_ptr<LibavEncoder> first_encoder_;  // opened for the muxer's stream
  std::deque<std::unique_ptr<Piece>> pieces_;    // in the run's order; the last takes pictures
  int most_open_ = 0;
};

}  // namespace host
