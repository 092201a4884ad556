/*
 * Hands each picture to the newest piece, whose own thread scales and encodes it and keeps the
 * packets in memory. Open readies the muxer with a first encoder, Add closes a full piece and
 * starts the next, and Finish drains what is left. The piece threads never touch the muxer:
 * WriteOldest does, so packets reach the file in order even when a later piece is done first. A
 * piece's queue and flags are shared under its mutex; its packets and error are read only after
 * its thread is joined.
 */
#include "linux_host/recording/video_pieces.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "linux_host/recording/video_frames.h"
#include "linux_host/recording/webm_shape.h"

namespace host {
namespace {

// What the encoders of one video may hold at once, at any frame size: six
// pieces at 1280 x 960, one at the largest size (2560 x 2560).
constexpr std::int64_t kVideoMemoryBudget = 800LL << 20;
// What one VP9 encoder holds, per pixel of the frame (about 85 bytes measured
// at 1280 x 960 to 3200 x 2400), and its pictures waiting.
constexpr std::int64_t kEncoderBytesPerPixel = 90;
// Take never waits for the encoder, so a whole piece of pictures may be queued at once.
constexpr std::int64_t kPiecePicturesBytes = kPieceFrames * sizeof(pc::Picture);

}  // namespace

PieceThreads PiecesAtOnce(Size size) {
  const std::int64_t pixels = static_cast<std::int64_t>(size.width) * size.height;
  // At 2560 x 2560 the encoder alone takes 6,553,600 x 90 = 589,824,000 bytes, so two would pass
  // the budget of 838,860,800 and one piece runs; on 16 cores it gets 16 / 1 threads, cut to 8.
  // The pictures' share keeps the divisor above zero even for an empty size.
  const std::int64_t each = pixels * kEncoderBytesPerPixel + kPiecePicturesBytes;
  // hardware_concurrency returns 0 when it cannot tell.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int pieces =
      static_cast<int>(std::clamp<std::int64_t>(kVideoMemoryBudget / each, 1, std::min(cores, 8)));
  return PieceThreads{.pieces = pieces, .threads_each = std::clamp(cores / pieces, 1, 8)};
}

// One piece: its pictures waiting, the thread that encodes them, the packets it
// made.
struct PiecewiseEncoder::Piece {
  struct Waiting {
    pc::Picture picture;
    std::int64_t position;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Waiting> waiting;
  bool closed = false;     // no more pictures come
  bool abandoned = false;  // the video will not be written
  // Touched only by the thread that calls Add, so it stays outside the mutex.
  int taken = 0;           // pictures handed to it

  std::unique_ptr<LibavEncoder> encoder;
  std::vector<AVPacket*> packets;
  std::optional<std::string> error;
  std::thread thread;

  ~Piece() {
    for (AVPacket*& packet : packets) av_packet_free(&packet);
  }

  void Take(const pc::Picture& picture, std::int64_t position) {
    {
      const std::lock_guard lock(mutex);
      waiting.push_back(Waiting{picture, position});
    }
    ++taken;
    changed.notify_one();
  }

  void Close(bool abandon) {
    {
      const std::lock_guard lock(mutex);
      closed = true;
      abandoned = abandon;
    }
    changed.notify_one();
  }

  // The piece's thread: opens its encoder when it has none, encodes each
  // picture as it comes, and at the close what the encoder holds back.
  void Encode(const VideoCodec& codec, Size size, int threads, const pc::Rom& rom) {
    std::string reason;
    std::unique_ptr<ScaledFrames> frames = ScaledFrames::Make(size, reason);
    // The first piece comes with the encoder the muxer was opened for; later ones open theirs
    // here, on their own threads.
    if (frames && !encoder) {
      encoder = LibavEncoder::Open(codec, frames->format(), threads,
                                   LibavMuxer::WantsGlobalHeader(codec), reason);
    }
    if (!frames || !encoder) error = reason;
    const PacketSink keep = [this](AVPacket& packet) -> std::optional<std::string> {
      // The clone holds its own reference to the data, which therefore outlives this call; ~Piece
      // frees it.
      AVPacket* kept = av_packet_clone(&packet);
      if (kept == nullptr) return "out of memory";
      packets.push_back(kept);
      return std::nullopt;
    };
    while (true) {
      Waiting next;
      {
        std::unique_lock lock(mutex);
        // Closing does not cut the queue short: the loop ends only when the piece is closed and
        // empty, unless it is abandoned, which drops the waiting pictures and the flush.
        changed.wait(lock, [this] { return !waiting.empty() || closed; });
        if (abandoned) return;
        if (waiting.empty()) break;
        next = std::move(waiting.front());
        waiting.pop_front();
      }
      // After a failure the pictures are still taken off the queue, so it does not pile up; the
      // first error is kept for WriteOldest.
      if (error) continue;
      AVFrame* frame = encoder->WritableFrame(error);
      if (frame == nullptr) continue;
      frames->Fill(next.picture, rom, *frame);
      error = encoder->Send(next.position, keep);
    }
    if (!error) error = encoder->Flush(keep);
  }
};

std::unique_ptr<PiecewiseEncoder> PiecewiseEncoder::Open(const VideoCodec& codec, Size size,
                                                         const std::string& path,
                                                         std::string& error) {
  return Open(codec, size, PiecesAtOnce(size), path, error);
}

std::unique_ptr<PiecewiseEncoder> PiecewiseEncoder::Open(const VideoCodec& codec, Size size,
                                                         PieceThreads threads,
                                                         const std::string& path,
                                                         std::string& error) {
  std::unique_ptr<ScaledFrames> frames = ScaledFrames::Make(size, error);
  if (!frames) return nullptr;
  std::unique_ptr<LibavEncoder> first = LibavEncoder::Open(
      codec, frames->format(), threads.threads_each, LibavMuxer::WantsGlobalHeader(codec), error);
  if (!first) return nullptr;
  std::unique_ptr<LibavMuxer> muxer = LibavMuxer::Open(codec, *first, path, error);
  if (!muxer) return nullptr;
  return std::unique_ptr<PiecewiseEncoder>(
      new PiecewiseEncoder(codec, size, threads, path, std::move(muxer), std::move(first)));
}

PiecewiseEncoder::PiecewiseEncoder(const VideoCodec& codec, Size size, PieceThreads threads,
                                   std::string path, std::unique_ptr<LibavMuxer> muxer,
                                   std::unique_ptr<LibavEncoder> first)
    : codec_(codec),
      size_(size),
      threads_(threads),
      path_(std::move(path)),
      muxer_(std::move(muxer)),
      first_encoder_(std::move(first)) {}

PiecewiseEncoder::~PiecewiseEncoder() {
  // All are told to stop before the first join, so they wind down together. The joins must come
  // before the members go, as the threads use codec_ and size_, and destroying a joinable
  // std::thread ends the program.
  for (const std::unique_ptr<Piece>& piece : pieces_) piece->Close(true);
  for (const std::unique_ptr<Piece>& piece : pieces_) piece->thread.join();
}

bool PiecewiseEncoder::Wants(const RecordingMoment& /*moment*/) const {
  return true;
}

std::optional<std::string> PiecewiseEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                                 const RecordingMoment& moment) {
  // Picture 141 closes the first piece and opens the second. With six pieces allowed, picture 841
  // needs a seventh, so Add blocks there until the first is encoded and written.
  if (pieces_.empty() || pieces_.back()->taken == kPieceFrames) {
    if (!pieces_.empty()) pieces_.back()->Close(false);
    if (static_cast<int>(pieces_.size()) == threads_.pieces) {
      if (std::optional<std::string> error = WriteOldest()) return error;
    }
    auto piece = std::make_unique<Piece>();
    piece->encoder = std::move(first_encoder_);
    Piece* started = piece.get();
    // The thread holds `rom` by reference, so the caller must keep it alive until the piece is
    // joined. `started` stays valid when the owning pointer moves, as the Piece itself does not.
    piece->thread = std::thread(
        [this, started, &rom] { started->Encode(codec_, size_, threads_.threads_each, rom); });
    pieces_.push_back(std::move(piece));
    most_open_ = std::max(most_open_, static_cast<int>(pieces_.size()));
  }
  pieces_.back()->Take(picture, static_cast<std::int64_t>(moment.position));
  return std::nullopt;
}

std::optional<std::string> PiecewiseEncoder::WriteOldest() {
  std::unique_ptr<Piece> piece = std::move(pieces_.front());
  pieces_.pop_front();
  // The last piece may be short and still open at Finish; without this close its thread would wait
  // for ever and the join with it.
  piece->Close(false);
  piece->thread.join();
  if (piece->error) return piece->error;
  for (AVPacket* packet : piece->packets) {
    if (std::optional<std::string> error = muxer_->Write(*packet)) return error;
  }
  return std::nullopt;
}

std::optional<std::string> PiecewiseEncoder::Finish(std::uint64_t /*end*/) {
  while (!pieces_.empty()) {
    if (std::optional<std::string> error = WriteOldest()) return error;
  }
  if (std::optional<std::string> error = muxer_->Finish()) return error;
  // Last, because it reopens the file by its path and rewrites the header, which the muxer must be
  // done with.
  return MakeWebmShapeExact(path_, size_);
}

}  // namespace host
