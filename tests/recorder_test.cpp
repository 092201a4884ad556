// Records a short run of the intro in every format and decodes what was written:
// each recording must show the same pictures as the run itself, at its times.
#include "linux_host/recording/recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "linux_host/recording/recording_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "linux_host/picture/picture_scaler.h"
#include "linux_host/recording/recording_picture.h"
#include "pc/clock.h"
#include "pc/keyboard_buffer.h"
#include "pc/machine.h"
#include "pc/picture_render.h"
#include "pc/retrace.h"
#include "pc/rom.h"
#include "tests/support/apng_composer.h"
#include "tools/logo_tables/png_reader.h"

namespace {

namespace fs = std::filesystem;

// The run: the whole intro with a key at 2 s, so that the recordings hold the
// flash, the logo, the scroller, the closing fade and the text screen.
constexpr pc::Dots kKeyTime = 2 * pc::kDotsPerSecond;
constexpr int kVideoWidth = 320;
constexpr int kVideoHeight = 240;
// The first retrace start of the recordings that start later (--record-from 2s).
constexpr std::uint64_t kLateRetrace = 141;

using Rgb = std::array<std::uint8_t, 3>;
using RgbPicture = std::vector<Rgb>;  // 320 x 200

RgbPicture ToRgb(const pc::IndexedImage& image) {
  RgbPicture rgb(image.pixels.size());
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const int at = image.pixels[i] * 3;
    rgb[i] = {image.palette[at], image.palette[at + 1], image.palette[at + 2]};
  }
  return rgb;
}

// What the run showed: the picture at each retrace start, then the final one.
class PictureLog final : public pc::MachineObserver {
 public:
  void OnRetraceStart(const pc::Machine& machine, std::uint64_t /*frame*/) override {
    Keep(machine);
    if (!first_key_position && pc::KeyboardBufferCount(machine.keyboard()) > 0) {
      first_key_position = pictures.size() - 1;
    }
  }
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& /*result*/) override {
    Keep(machine);
    end_time = machine.Now();
  }

  std::vector<RgbPicture> pictures;
  std::vector<pc::Picture> raw;
  std::optional<std::size_t> first_key_position;
  pc::Dots end_time = 0;

 private:
  void Keep(const pc::Machine& machine) {
    raw.push_back(machine.TakePicture());
    pictures.push_back(ToRgb(host::RenderRecordingPicture(raw.back(), machine.rom())));
  }
};

class RecorderTest : public ::testing::Test {
 protected:
  // The shared run, made once. Its failure is kept, not asserted here: a fatal
  // failure in the suite's set-up makes GoogleTest skip every test, where each
  // must fail with it.
  static void SetUpTestSuite() {
    // CTest runs each test in a process of its own, at the same time.
    directory_ = fs::path(::testing::TempDir()) / ("recorder_test_" + std::to_string(getpid()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    set_up_problem_ = RecordTheRun();
  }
  void SetUp() override { ASSERT_EQ(set_up_problem_, "") << "the shared run failed"; }

  // The run recorded in every format; what went wrong, or "".
  static std::string RecordTheRun() {
    host::OpenedRecordings opened = host::OpenRecordings(
        {Target("run.gif"), Target("run.apng"), Target("run.mp4"), Target("run.webm"),
         Target("run.png")},
        host::RecordingSettings{.width = kVideoWidth, .height = kVideoHeight}, 1);
    host::OpenedRecordings shot = host::OpenRecordings(
        {Target("shot.png")},
        host::RecordingSettings{.shot = pc::When{.kind = pc::When::Kind::kFrame, .frame = 100}}, 1);
    host::OpenedRecordings late = host::OpenRecordings(
        {Target("late.gif"), Target("late.mp4")},
        host::RecordingSettings{.width = kVideoWidth, .height = kVideoHeight}, kLateRetrace);
    for (const host::OpenedRecordings* recordings : {&opened, &shot, &late}) {
      if (recordings->error) return "cannot open the recordings: " + *recordings->error;
    }

    log_ = new PictureLog;
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kTime, .time = kKeyTime},
                          *host_common::ParseKeyName("space"));
    machine.AddObserver(log_);
    machine.AddObserver(opened.recorder.get());
    machine.AddObserver(shot.recorder.get());
    machine.AddObserver(late.recorder.get());
    const pc::RunResult result = machine.Run(RunIntro);
    if (result.end != pc::RunResult::End::kExited) return "the intro did not exit";
    std::string problem;
    for (const host::OpenedRecordings* recordings : {&opened, &shot, &late}) {
      for (const std::string& error : recordings->recorder->Errors()) problem += error + "; ";
    }
    return problem;
  }
  static void TearDownTestSuite() {
    delete log_;
    fs::remove_all(directory_);
  }

  static std::string Path(const std::string& name) { return (directory_ / name).string(); }
  static host::RecordingTarget Target(const std::string& name) {
    return {Path(name), host::RecordingFormatOf(name)};
  }
  // The recording's length in refresh periods: every retrace and the final picture.
  static std::uint64_t Length() { return log_->pictures.size(); }

  static fs::path directory_;
  static PictureLog* log_;
  static std::string set_up_problem_;
};

fs::path RecorderTest::directory_;
PictureLog* RecorderTest::log_ = nullptr;
std::string RecorderTest::set_up_problem_;

TEST_F(RecorderTest, LeavesOnlyTheFinishedFiles) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"late.gif", "late.mp4", "run.apng", "run.gif",
                                             "run.mp4", "run.png", "run.webm", "shot.png"}));
}

// Hundredths of a second in `dots`, rounded to the nearest.
std::int64_t Centiseconds(std::uint64_t dots) {
  return static_cast<std::int64_t>((dots * 200 + 25'175'000) / 50'350'000);
}

// Every frame of the GIF at `path`, drawn over the ones before, shows the
// run's picture at its time; no delay is under 2 hundredths, and they add up to
// the run's length, from the first retrace start to one refresh period after
// the run's end. Its number of frames in `frames`.
void ExpectGifComposesToTheRun(const std::string& path, const PictureLog& log, int& frames) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  ASSERT_EQ(gif->SWidth, 320);
  ASSERT_EQ(gif->SHeight, 200);
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_GT(gif->ImageCount, 1);

  // The pictures a GIF takes, every second retrace and the final one, with
  // their times in hundredths.
  struct Wanted {
    std::int64_t time;
    std::size_t picture;
  };
  std::vector<Wanted> wanted;
  for (std::size_t position = 0; position + 1 < log.pictures.size(); position += 2) {
    wanted.push_back({Centiseconds(position * 359'200), position});
  }
  const std::uint64_t end_dots = log.end_time - pc::RetraceStartTime(1);
  wanted.push_back({Centiseconds(end_dots), log.pictures.size() - 1});

  RgbPicture canvas(320 * 200, Rgb{0, 0, 0});
  std::int64_t elapsed = 0;
  std::size_t next = 0;  // into wanted
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    ASSERT_EQ(map->ColorCount, 256) << i;
    if (i == 0) {
      EXPECT_EQ(desc.Width * desc.Height, 320 * 200);
    }
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const GifColorType colour = map->Colors[image.RasterBits[y * desc.Width + x]];
        canvas[(desc.Top + y) * 320 + desc.Left + x] = {colour.Red, colour.Green, colour.Blue};
      }
    }
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << i;
    EXPECT_GE(control.DelayTime, 2) << i;
    // The frame starts at a wanted picture's time and stands for those up to
    // the next frame's; it shows the last of them. One before it may be
    // missing: one that would have lasted under 2 hundredths, or the one
    // before the final picture, when the final one would have.
    ASSERT_LT(next, wanted.size()) << i;
    ASSERT_EQ(wanted[next].time, elapsed) << "GIF frame " << i;
    elapsed += control.DelayTime;
    for (; next < wanted.size() && wanted[next].time < elapsed; ++next) {
      const bool last_of_frame = next + 1 == wanted.size() || wanted[next + 1].time >= elapsed;
      const bool may_be_merged =
          next + 2 == wanted.size() || wanted[next + 1].time - wanted[next].time < 2;
      if (!last_of_frame && may_be_merged) continue;
      ASSERT_TRUE(canvas == log.pictures[wanted[next].picture])
          << "GIF frame " << i << " differs from the run's picture " << wanted[next].picture;
    }
  }
  EXPECT_EQ(next, wanted.size());
  EXPECT_EQ(elapsed, Centiseconds(end_dots + 359'200));
  frames = gif->ImageCount;
  DGifCloseFile(gif, &error);
}

TEST_F(RecorderTest, GifFramesComposeToTheRunsPicturesAtTheirTimes) {
  int frames = 0;
  ExpectGifComposesToTheRun(Path("run.gif"), *log_, frames);
}

// A GIF longer than the frames it holds before it writes them: those written
// as they come, through the closing fade and the text screen, carry their own
// colours as well.
TEST(LongGifTest, FramesWrittenAsTheyComeComposeToTheRunsPictures) {
  const fs::path directory =
      fs::path(::testing::TempDir()) / ("recorder_long_gif_" + std::to_string(getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  const std::string path = (directory / "long.gif").string();
  host::OpenedRecordings opened =
      host::OpenRecordings({{path, host::RecordingFormatOf(path)}}, host::RecordingSettings{}, 1);
  ASSERT_EQ(opened.error, std::nullopt);
  // 12 s: over 400 frames at one every second retrace before the key.
  PictureLog log;
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kTime, .time = 12 * pc::kDotsPerSecond},
                        *host_common::ParseKeyName("space"));
  machine.AddObserver(&log);
  machine.AddObserver(opened.recorder.get());
  ASSERT_EQ(machine.Run(RunIntro).end, pc::RunResult::End::kExited);
  ASSERT_TRUE(opened.recorder->Errors().empty());
  ASSERT_TRUE(log.first_key_position);
  // The GIF holds 350 frames before it writes them; the fade comes well after.
  EXPECT_GT(*log.first_key_position / 2, 400u);
  int frames = 0;
  ExpectGifComposesToTheRun(path, log, frames);
  EXPECT_GT(frames, 400);
  fs::remove_all(directory);
}

// Opens a recording with libavformat, with its one video stream's decoder.
struct Video {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~Video() {
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

void OpenVideo(const std::string& path, Video& video) {
  ASSERT_EQ(avformat_open_input(&video.format, path.c_str(), nullptr, nullptr), 0) << path;
  ASSERT_GE(avformat_find_stream_info(video.format, nullptr), 0) << path;
  ASSERT_EQ(video.format->nb_streams, 1u) << path;
  video.stream = video.format->streams[0];
  const AVCodec* decoder = avcodec_find_decoder(video.stream->codecpar->codec_id);
  ASSERT_NE(decoder, nullptr) << path;
  video.codec = avcodec_alloc_context3(decoder);
  ASSERT_GE(avcodec_parameters_to_context(video.codec, video.stream->codecpar), 0);
  ASSERT_GE(avcodec_open2(video.codec, decoder, nullptr), 0) << path;
}

struct PacketSummary {
  std::uint64_t count = 0;
  std::int64_t end = 0;  // the latest pts + duration, in the stream's time base
  bool every_packet_has_a_length = true;
};

PacketSummary ReadPackets(Video& video) {
  PacketSummary summary;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(video.format, packet) >= 0) {
    ++summary.count;
    summary.end = std::max(summary.end, packet->pts + packet->duration);
    if (packet->duration <= 0) summary.every_packet_has_a_length = false;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return summary;
}

// Decodes `video` to its end, handing each frame in turn to `take` and counting
// them in `decoded`; stops at the first fatal failure.
template <typename Take>
void DecodeEachFrame(Video& video, Take take, std::uint64_t& decoded) {
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  decoded = 0;
  auto drain = [&] {
    while (!::testing::Test::HasFatalFailure() && avcodec_receive_frame(video.codec, frame) == 0) {
      take(frame, decoded);
      ++decoded;
      av_frame_unref(frame);
    }
  };
  while (!::testing::Test::HasFatalFailure() && av_read_frame(video.format, packet) >= 0) {
    const int sent = avcodec_send_packet(video.codec, packet);
    av_packet_unref(packet);
    if (sent < 0) {
      av_frame_free(&frame);
      av_packet_free(&packet);
      ASSERT_GE(sent, 0);
    }
    drain();
  }
  avcodec_send_packet(video.codec, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
}

// A video has a frame for every retrace and the final picture, at the VGA's
// refresh rate, in the asked size shown at 4:3, and lasts as long as the run.
TEST_F(RecorderTest, VideosHaveAFrameForEveryRetraceAtTheRefreshRate) {
  for (const char* name : {"run.mp4", "run.webm"}) {
    SCOPED_TRACE(name);
    Video video;
    OpenVideo(Path(name), video);
    if (HasFatalFailure()) return;
    const AVCodecParameters* parameters = video.stream->codecpar;
    EXPECT_EQ(parameters->width, kVideoWidth);
    EXPECT_EQ(parameters->height, kVideoHeight);
    const AVRational shape =
        av_mul_q(AVRational{parameters->width, parameters->height},
                 video.stream->sample_aspect_ratio.num != 0 ? video.stream->sample_aspect_ratio
                                                            : parameters->sample_aspect_ratio);
    EXPECT_EQ(av_cmp_q(shape, AVRational{4, 3}), 0) << shape.num << "/" << shape.den;
    const PacketSummary packets = ReadPackets(video);
    EXPECT_EQ(packets.count, Length());
    EXPECT_TRUE(packets.every_packet_has_a_length);
    const double seconds = static_cast<double>(packets.end) * av_q2d(video.stream->time_base);
    const double expected = static_cast<double>(Length()) * 359200 / 25175000;
    // WebM counts in milliseconds.
    EXPECT_NEAR(seconds, expected, 0.002);
    const double rate = av_q2d(video.stream->avg_frame_rate);
    EXPECT_NEAR(rate, 25175000.0 / 359200, 0.01);
  }
  Video mp4;
  OpenVideo(Path("run.mp4"), mp4);
  if (HasFatalFailure()) return;
  EXPECT_EQ(av_cmp_q(mp4.stream->avg_frame_rate, AVRational{25175000, 359200}), 0);
}

// A recording that starts later starts with the picture of its first retrace
// start and lasts from there: the GIF's delays add up to the time from it to
// one period after the run's end, the video has a frame for each retrace from it.
TEST_F(RecorderTest, ALaterStartStartsAtItsRetrace) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(Path("late.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_GT(gif->ImageCount, 1);
  const SavedImage& first = gif->SavedImages[0];
  ASSERT_EQ(first.ImageDesc.Width * first.ImageDesc.Height, 320 * 200);
  const ColorMapObject* map =
      first.ImageDesc.ColorMap != nullptr ? first.ImageDesc.ColorMap : gif->SColorMap;
  RgbPicture picture(320 * 200);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const GifColorType colour = map->Colors[first.RasterBits[i]];
    picture[i] = {colour.Red, colour.Green, colour.Blue};
  }
  EXPECT_TRUE(picture == log_->pictures[kLateRetrace - 1]);
  int total = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    total += control.DelayTime;
  }
  EXPECT_EQ(total, Centiseconds(log_->end_time - pc::RetraceStartTime(kLateRetrace) + 359'200));
  DGifCloseFile(gif, &error);

  Video video;
  OpenVideo(Path("late.mp4"), video);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ReadPackets(video).count, Length() - (kLateRetrace - 1));
}

// A run that ends at a retrace start (--until f100) ends on that retrace's
// picture: 100 frames of one period each, not a 101st the same as the 100th.
TEST(RecorderEndTest, ARunEndingAtARetraceStartEndsOnItsPicture) {
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("recorder_end_test_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string gif_path = (folder / "run.gif").string();
  const std::string mp4_path = (folder / "run.mp4").string();
  host::OpenedRecordings opened = host::OpenRecordings(
      {{gif_path, host::RecordingFormatOf(gif_path)},
       {mp4_path, host::RecordingFormatOf(mp4_path)}},
      host::RecordingSettings{.width = kVideoWidth, .height = kVideoHeight}, 1);
  ASSERT_EQ(opened.error, std::nullopt);
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.SetTimeLimit(pc::RetraceStartTime(100));
  machine.AddObserver(opened.recorder.get());
  EXPECT_EQ(machine.Run(RunIntro).end, pc::RunResult::End::kTimeLimit);
  EXPECT_TRUE(opened.recorder->Errors().empty());

  Video video;
  OpenVideo(mp4_path, video);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ReadPackets(video).count, 100u);

  int error = 0;
  GifFileType* gif = DGifOpenFileName(gif_path.c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  int total = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    total += control.DelayTime;
  }
  // 100 periods: 1.4268 s.
  EXPECT_EQ(total, 143);
  DGifCloseFile(gif, &error);
  fs::remove_all(folder);
}

// Composed by the APNG rules on a transparent canvas, as a browser does, every
// APNG frame is the run's picture at its retrace, opaque everywhere; each lasts
// one refresh period, rounded to the millisecond on the run's clock.
TEST_F(RecorderTest, ApngFramesComposeByTheApngRulesToTheRunsOpaquePictures) {
  const test_support::ComposedApng apng = test_support::ComposeApng(Path("run.apng"));
  ASSERT_EQ(apng.error, "");
  ASSERT_EQ(apng.width, 320);
  ASSERT_EQ(apng.height, 200);
  ASSERT_EQ(apng.frames.size(), Length());
  EXPECT_EQ(apng.stated_frames, Length());
  double total_ms = 0;
  for (std::size_t i = 0; i < apng.frames.size(); ++i) {
    const std::vector<std::uint8_t>& frame = apng.frames[i];
    std::size_t see_through = 0;
    std::size_t wrong = 0;
    for (std::size_t at = 0; at < 320 * 200; ++at) {
      if (frame[at * 4 + 3] != 255) ++see_through;
      const Rgb colour{frame[at * 4], frame[at * 4 + 1], frame[at * 4 + 2]};
      if (colour != log_->pictures[i][at]) ++wrong;
    }
    ASSERT_EQ(see_through, 0u) << "frame " << i << " (dispose " << apng.dispose_ops[i] << ", blend "
                               << apng.blend_ops[i] << ")";
    ASSERT_EQ(wrong, 0u) << "frame " << i;
    EXPECT_TRUE(apng.delays_ms[i] == 14 || apng.delays_ms[i] == 15) << i;
    total_ms += apng.delays_ms[i];
  }
  EXPECT_EQ(total_ms, std::round(static_cast<double>(Length()) * 359'200 / 25'175));
}

// The run's picture at a retrace as the videos scale it (the window's scaling),
// in 8-bit RGB at the video's size.
std::vector<std::uint8_t> ScaledRgb(const pc::Picture& picture, const pc::Rom& rom) {
  const pc::IndexedImage image = pc::RenderPicture(picture, rom);
  host::PictureScaler scaler;
  host::RowSet all;
  all.set();
  std::vector<std::uint32_t> scaled(kVideoWidth * kVideoHeight);
  scaler.Scale(
      host::PictureView{host::Size{image.width, image.height}, image.pixels.data(), &image.palette},
      all, true, host::Size{kVideoWidth, kVideoHeight},
      reinterpret_cast<std::uint8_t*>(scaled.data()), kVideoWidth * 4);
  std::vector<std::uint8_t> rgb;
  for (const std::uint32_t pixel : scaled) {
    rgb.insert(rgb.end(),
               {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel)});
  }
  return rgb;
}

// The peak signal-to-noise ratio of `got` against `want` over rows
// [top, bottom) of 8-bit RGB pictures kVideoWidth wide, in dB.
double Psnr(const std::vector<std::uint8_t>& want, const std::vector<std::uint8_t>& got, int top,
            int bottom) {
  double squares = 0;
  const std::size_t begin = static_cast<std::size_t>(top) * kVideoWidth * 3;
  const std::size_t end = static_cast<std::size_t>(bottom) * kVideoWidth * 3;
  for (std::size_t i = begin; i < end; ++i) {
    const double difference = static_cast<double>(want[i]) - got[i];
    squares += difference * difference;
  }
  const double mean = squares / static_cast<double>(end - begin);
  return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The scroller's band in a 320 x 240 frame: rows 185 to 192 of 200, 1.2 times as far down.
constexpr int kBandTop = 185 * 6 / 5;
constexpr int kBandBottom = (193 * 6 + 4) / 5;

// Every frame of the videos, decoded, shows the run's picture at its retrace as
// the window scales it: the whole frame and the scroller's band alone within a
// bound of noise.
TEST_F(RecorderTest, VideoFramesShowTheRunsPictures) {
  pc::Rom rom;
  pc::RomInit(rom);
  for (const char* name : {"run.mp4", "run.webm"}) {
    SCOPED_TRACE(name);
    Video video;
    OpenVideo(Path(name), video);
    if (HasFatalFailure()) return;
    SwsContext* to_rgb =
        sws_getContext(kVideoWidth, kVideoHeight, AV_PIX_FMT_YUV420P, kVideoWidth, kVideoHeight,
                       AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    ASSERT_NE(to_rgb, nullptr);
    std::vector<std::uint8_t> rgb(kVideoWidth * kVideoHeight * 3);
    std::uint64_t frames = 0;
    DecodeEachFrame(
        video,
        [&](const AVFrame* frame, std::uint64_t decoded) {
          ASSERT_EQ(frame->format, AV_PIX_FMT_YUV420P);
          const std::uint64_t position = static_cast<std::uint64_t>(av_rescale_q(
              frame->best_effort_timestamp, video.stream->time_base, AVRational{359200, 25175000}));
          ASSERT_LT(position, Length());
          std::uint8_t* planes[1] = {rgb.data()};
          const int strides[1] = {kVideoWidth * 3};
          sws_scale(to_rgb, frame->data, frame->linesize, 0, kVideoHeight, planes, strides);
          const std::vector<std::uint8_t> want = ScaledRgb(log_->raw[position], rom);
          const double whole = Psnr(want, rgb, 0, kVideoHeight);
          const double band = Psnr(want, rgb, kBandTop, kBandBottom);
          EXPECT_GE(whole, 30.0) << "frame " << decoded << " at position " << position;
          EXPECT_GE(band, 25.0) << "frame " << decoded << " at position " << position;
        },
        frames);
    sws_freeContext(to_rgb);
    EXPECT_EQ(frames, Length());
  }
}

// The MP4's index (moov) comes before its frames (mdat), so that a player can
// start on a file that is still arriving.
TEST_F(RecorderTest, Mp4HasItsIndexAtTheFront) {
  std::ifstream file(Path("run.mp4"), std::ios::binary);
  std::vector<std::string> boxes;
  std::uint8_t header[8];
  while (file.read(reinterpret_cast<char*>(header), sizeof header)) {
    const std::uint32_t size =
        (std::uint32_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
    boxes.emplace_back(reinterpret_cast<const char*>(header + 4), 4);
    ASSERT_GE(size, 8u) << boxes.back();
    file.seekg(size - 8, std::ios::cur);
  }
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat);
}

// The videos show the picture at 4:3 at every size, whatever a third of the
// height comes to: a few frames at each, the smallest and largest sides among them.
TEST(RecorderSizes, VideosAreShownAtFourToThreeAtEverySize) {
  const fs::path directory =
      fs::path(::testing::TempDir()) / ("recorder_sizes_" + std::to_string(getpid()));
  fs::create_directories(directory);
  const host::Size sizes[] = {{16, 16}, {18, 16}, {1000, 746}, {322, 244}, {2560, 16}, {16, 2560}};
  for (const host::Size size : sizes) {
    for (const char* extension : {".mp4", ".webm"}) {
      const std::string path =
          (directory / (std::to_string(size.width) + "x" + std::to_string(size.height) + extension))
              .string();
      SCOPED_TRACE(path);
      host::OpenedRecordings opened = host::OpenRecordings(
          {{path, host::RecordingFormatOf(path)}},
          host::RecordingSettings{.width = size.width, .height = size.height}, 1);
      ASSERT_EQ(opened.error, std::nullopt);
      pc::VirtualClock clock;
      pc::Machine machine(clock);
      machine.SetTimeLimit(pc::kDotsPerSecond / 20);
      machine.AddObserver(opened.recorder.get());
      machine.Run(RunIntro);
      ASSERT_TRUE(opened.recorder->Errors().empty());
      Video video;
      OpenVideo(path, video);
      if (HasFatalFailure()) return;
      const AVCodecParameters* parameters = video.stream->codecpar;
      EXPECT_EQ(parameters->width, size.width);
      EXPECT_EQ(parameters->height, size.height);
      const AVRational shape =
          av_mul_q(AVRational{parameters->width, parameters->height},
                   video.stream->sample_aspect_ratio.num != 0 ? video.stream->sample_aspect_ratio
                                                              : parameters->sample_aspect_ratio);
      EXPECT_EQ(av_cmp_q(shape, AVRational{4, 3}), 0) << shape.num << "/" << shape.den;
    }
  }
  fs::remove_all(directory);
}

// FFmpeg's decoder, too, shows every APNG frame as the run's picture at its retrace.
TEST_F(RecorderTest, ApngFramesDecodeToTheRunsColours) {
  Video video;
  OpenVideo(Path("run.apng"), video);
  if (HasFatalFailure()) return;
  ASSERT_EQ(video.stream->codecpar->width, 320);
  ASSERT_EQ(video.stream->codecpar->height, 200);
  std::uint64_t frames = 0;
  DecodeEachFrame(
      video,
      [&](const AVFrame* frame, std::uint64_t decoded) {
        ASSERT_LT(decoded, Length());
        ASSERT_EQ(frame->format, AV_PIX_FMT_RGB24);
        const RgbPicture& expected = log_->pictures[decoded];
        for (int y = 0; y < 200; ++y) {
          for (int x = 0; x < 320; ++x) {
            const std::uint8_t* pixel = frame->data[0] + y * frame->linesize[0] + x * 3;
            const Rgb colour{pixel[0], pixel[1], pixel[2]};
            ASSERT_EQ(colour, expected[y * 320 + x])
                << "frame " << decoded << " at " << x << "," << y;
          }
        }
      },
      frames);
  EXPECT_EQ(frames, Length());
}

void ExpectStill(const std::string& path, const pc::Picture& picture) {
  const PngReadResult read = ReadIndexedPng(path);
  ASSERT_EQ(read.error, "") << path;
  ASSERT_EQ(read.picture.width, 320) << path;
  ASSERT_EQ(read.picture.height, 200) << path;
  EXPECT_TRUE(
      std::equal(read.picture.pixels.begin(), read.picture.pixels.end(), picture.pixels.begin()))
      << path;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(read.picture.palette[i].red, pc::DacTo8Bit(picture.dac[i * 3])) << path << " " << i;
  }
}

// The still is the scroller's last frame (the retrace at which the key waits),
// or the picture of the retrace --shot names.
TEST_F(RecorderTest, StillsShowTheScrollersLastFrameOrTheShot) {
  ASSERT_TRUE(log_->first_key_position.has_value());
  const pc::Picture& last_scroller = log_->raw[*log_->first_key_position];
  EXPECT_EQ(last_scroller.mode, 0x13);
  ExpectStill(Path("run.png"), last_scroller);
  ExpectStill(Path("shot.png"), log_->raw[99]);
}

}  // namespace
