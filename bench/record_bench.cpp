// Recording speed, size, quality and memory: a 30-second run of the intro ended
// by a key at 30 s, recorded in one format at a time; virtual seconds per real
// second and the file's size in bytes. For the videos also their quality: the
// PSNR of every decoded frame against the run's picture at its retrace as the
// window scales it, over all frames (psnr_db) and of the worst frame
// (worst_psnr_db). The peak memory of the whole program recording videos at
// the default and the largest size (the Memory cases, each a process of its
// own: peak_MB). And a GIF of a 10-hour run (the scroller all along), in a
// child process of its own so that its peak resident memory is its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "linux_host/picture/picture_scaler.h"
#include "linux_host/recording/recorder.h"
#include "linux_host/recording/recording_format.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/picture_render.h"

extern char** environ;

namespace {

constexpr pc::Dots kKeyTime = 30 * pc::kDotsPerSecond;
constexpr host::Size kDefaultSize{1280, 960};

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("intro_record_bench_" + std::to_string(getpid()) + name);
}

void ScheduleKey(pc::Machine& machine) {
  machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kTime, .time = kKeyTime},
                        *host_common::ParseKeyName("space"));
}

// Decodes the video at `path` frame by frame, in order, as 8-bit RGB.
class Decoder {
 public:
  explicit Decoder(const std::string& path) {
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) != 0) return;
    if (avformat_find_stream_info(format_, nullptr) < 0 || format_->nb_streams != 1) return;
    const AVCodecParameters* parameters = format_->streams[0]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    codec_ = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(codec_, parameters) < 0) return;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) return;
    size_ = host::Size{parameters->width, parameters->height};
    to_rgb_ = sws_getContext(size_.width, size_.height,
                             static_cast<AVPixelFormat>(parameters->format), size_.width,
                             size_.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~Decoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(to_rgb_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  host::Size size() const { return size_; }
  // The next frame into `rgb`; false after the last.
  bool Next(std::vector<std::uint8_t>& rgb) {
    if (to_rgb_ == nullptr) return false;
    while (avcodec_receive_frame(codec_, frame_) != 0) {
      if (ended_) return false;
      if (av_read_frame(format_, packet_) >= 0) {
        avcodec_send_packet(codec_, packet_);
        av_packet_unref(packet_);
      } else {
        avcodec_send_packet(codec_, nullptr);
        ended_ = true;
      }
    }
    rgb.resize(static_cast<std::size_t>(size_.width) * size_.height * 3);
    std::uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {size_.width * 3};
    sws_scale(to_rgb_, frame_->data, frame_->linesize, 0, size_.height, planes, strides);
    av_frame_unref(frame_);
    return true;
  }

 private:
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwsContext* to_rgb_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  host::Size size_;
  bool ended_ = false;
};

// Runs the intro again beside the decoded video, comparing each picture with
// its frame.
class Quality final : public pc::MachineObserver {
 public:
  explicit Quality(Decoder& decoder) : decoder_(decoder) {}

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t /*frame*/) override {
    Compare(machine);
  }
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& /*result*/) override {
    Compare(machine);
  }

  double Psnr() const { return ToDb(squares_ / static_cast<double>(samples_)); }
  double Worst() const { return ToDb(worst_mean_); }
  bool all_frames() const { return frames_ > 0 && !missing_; }

 private:
  static double ToDb(double mean) { return 10 * std::log10(255.0 * 255.0 / std::max(mean, 1e-9)); }

  void Compare(const pc::Machine& machine) {
    if (!decoder_.Next(decoded_)) {
      missing_ = true;
      return;
    }
    const pc::IndexedImage image = pc::RenderPicture(machine.TakePicture(), machine.rom());
    const host::Size size = decoder_.size();
    scaled_.resize(static_cast<std::size_t>(size.width) * size.height);
    host::RowSet all;
    all.set();
    scaler_.Scale(host::PictureView{host::Size{image.width, image.height}, image.pixels.data(),
                                    &image.palette},
                  all, true, size, reinterpret_cast<std::uint8_t*>(scaled_.data()), size.width * 4);
    double squares = 0;
    for (std::size_t i = 0; i < scaled_.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        const double want = static_cast<double>((scaled_[i] >> (16 - 8 * c)) & 0xFF);
        const double difference = want - decoded_[i * 3 + static_cast<std::size_t>(c)];
        squares += difference * difference;
      }
    }
    squares_ += squares;
    samples_ += scaled_.size() * 3;
    worst_mean_ = std::max(worst_mean_, squares / static_cast<double>(scaled_.size() * 3));
    ++frames_;
  }

  Decoder& decoder_;
  host::PictureScaler scaler_;
  std::vector<std::uint32_t> scaled_;
  std::vector<std::uint8_t> decoded_;
  double squares_ = 0;
  std::uint64_t samples_ = 0;
  double worst_mean_ = 0;
  std::uint64_t frames_ = 0;
  bool missing_ = false;
};

void Record(benchmark::State& state, const std::string& extension, bool video) {
  const std::filesystem::path path = Scratch(extension);
  double virtual_seconds = 0;
  for (auto _ : state) {
    host::OpenedRecordings recordings =
        host::OpenRecordings({{path.string(), host::RecordingFormatOf(extension)}}, {});
    if (recordings.error) {
      state.SkipWithError(recordings.error->c_str());
      return;
    }
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    ScheduleKey(machine);
    machine.AddObserver(recordings.recorder.get());
    const pc::RunResult result = machine.Run(RunIntro);
    if (result.end != pc::RunResult::End::kExited || !recordings.recorder->Errors().empty()) {
      state.SkipWithError("the recording failed");
      return;
    }
    virtual_seconds += static_cast<double>(clock.Now()) / pc::kDotsPerSecond;
  }
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  if (video) {
    Decoder decoder(path.string());
    Quality quality(decoder);
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    ScheduleKey(machine);
    machine.AddObserver(&quality);
    machine.Run(RunIntro);
    std::vector<std::uint8_t> beyond;
    if (!quality.all_frames() || decoder.Next(beyond)) {
      state.SkipWithError("the video's frames are not the run's");
    } else {
      state.counters["psnr_db"] = quality.Psnr();
      state.counters["worst_psnr_db"] = quality.Worst();
    }
  }
  std::filesystem::remove(path);
}

// The recording of `hours` of the scroller, in a child process: its peak
// resident memory in kB, or -1 when it failed.
long RecordLongGif(const std::filesystem::path& path, int hours) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    host::OpenedRecordings recordings =
        host::OpenRecordings({{path.string(), host::RecordingFormatOf(path.string())}}, {});
    if (recordings.error) _exit(1);
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.SetTimeLimit(static_cast<pc::Dots>(hours) * 3600 * pc::kDotsPerSecond);
    machine.AddObserver(recordings.recorder.get());
    const pc::RunResult result = machine.Run(RunIntro);
    _exit(result.end == pc::RunResult::End::kTimeLimit && recordings.recorder->Errors().empty()
              ? 0
              : 1);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

void LongGif(benchmark::State& state) {
  const int hours = static_cast<int>(state.range(0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("intro_record_bench_long_" + std::to_string(getpid()) + ".gif");
  long peak_kb = 0;
  for (auto _ : state) {
    peak_kb = RecordLongGif(path, hours);
    if (peak_kb < 0) {
      state.SkipWithError("the recording failed");
      return;
    }
  }
  state.counters["virtual_s_per_s"] = benchmark::Counter(
      static_cast<double>(hours) * 3600 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

// The program recording `extensions` at `size`, a process of its own: its wall
// time as virtual seconds per real second and its peak memory.
void Memory(benchmark::State& state, host::Size size, std::vector<std::string> extensions) {
  std::vector<std::string> words = {INTRO_PROGRAM,
                                    "--headless",
                                    "--quiet",
                                    "--key",
                                    "30s:space",
                                    "--record-size",
                                    std::to_string(size.width) + "x" + std::to_string(size.height)};
  for (const std::string& extension : extensions) {
    words.push_back("--record");
    words.push_back(Scratch(extension).string());
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  long peak_kb = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, INTRO_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  // The run ends some 0.7 s after the key, with the closing fade.
  state.counters["virtual_s_per_s"] =
      static_cast<double>(state.iterations()) * 30.7 / std::max(seconds, 1e-9);
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024;
  for (const std::string& extension : extensions) std::filesystem::remove(Scratch(extension));
}

// First, while this process is small: a spawned program's peak memory starts
// from that of the process it was spawned from.
constexpr host::Size kLargestSize{2560, 2560};
BENCHMARK_CAPTURE(Memory, mp4_default, kDefaultSize, std::vector<std::string>{".mp4"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Memory, webm_default, kDefaultSize, std::vector<std::string>{".webm"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Memory, mp4_largest, kLargestSize, std::vector<std::string>{".mp4"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Memory, webm_largest, kLargestSize, std::vector<std::string>{".webm"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Memory, both_largest, kLargestSize, std::vector<std::string>{".mp4", ".webm"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(LongGif)->Arg(10)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Record, gif, std::string(".gif"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Record, png, std::string(".png"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Record, apng, std::string(".apng"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Record, mp4, std::string(".mp4"), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Record, webm, std::string(".webm"), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
