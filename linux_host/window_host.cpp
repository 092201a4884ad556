// The intro in a window, in real time. The intro runs on its own thread on a real
// clock, exactly as headless; this thread owns the window: it turns key presses
// into BIOS keys and presents the picture that the machine shows at the start of
// each frame's active display.
#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "linux_host/host_run.h"
#include "linux_host/hosts.h"
#include "linux_host/picture_mailbox.h"
#include "linux_host/run_signals.h"
#include "linux_host/screenshot.h"
#include "linux_host/sdl_keys.h"
#include "linux_host/window_presenter.h"
#include "linux_host/window_recording.h"
#include "pc/machine.h"
#include "pc/picture_render.h"
#include "pc/real_clock.h"

namespace host {
namespace {

constexpr int kNoWindowStatus = 1;
constexpr std::uint64_t kAssumedRefreshNs = 1'000'000'000 / 60;

struct SdlShutdown {
  ~SdlShutdown() { SDL_Quit(); }
};

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The SDL video drivers for the displays the environment names, in SDL's own
// order; empty when it names none. Left alone, SDL would fall back to drawing
// off screen, and a run nobody sees would never end.
std::string DisplayDrivers() {
  std::string drivers;
  if (IsSet("DISPLAY")) drivers = "x11";
  if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// SDL's last error on one line, for a message that must stay one line.
std::string SdlReason() {
  std::string reason = SDL_GetError();
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  return reason.empty() ? "no reason given" : reason;
}

// Names the displays the environment gave SDL to reach, with SDL's reason.
std::string UnreachableDisplay() {
  std::string names;
  int count = 0;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!IsSet(variable)) continue;
    if (count++ > 0) names += " and ";
    names += '"' + std::string(std::getenv(variable)) + '"';
  }
  std::string what = "the video driver's display";
  if (count == 1) what = "the display " + names;
  if (count > 1) what = "the displays " + names;
  return what + " cannot be reached (SDL: " + SdlReason() + ")";
}

int NoWindow(const std::string& why) {
  std::fprintf(stderr, "intro: cannot open a window: %s; run with --headless to play without one\n",
               why.c_str());
  return kNoWindowStatus;
}

// SDL's drivers that draw nowhere: the window exists only in memory and no key
// can reach it.
bool IsOffScreenDriver(const char* driver) {
  const std::string name = driver != nullptr ? driver : "";
  return name == "dummy" || name == "offscreen";
}

bool SamePicture(const pc::Picture& a, const pc::Picture& b) {
  return a.mode == b.mode && a.pixels == b.pixels && a.dac == b.dac && a.text == b.text;
}

// Tells the window's thread, through SDL's event queue, of new pictures and of
// the end of the run.
class WindowFeed final : public pc::MachineObserver {
 public:
  WindowFeed(PictureMailbox& mailbox, Uint32 picture_event, Uint32 run_end_event)
      : mailbox_(mailbox), picture_event_(picture_event), run_end_event_(run_end_event) {}

  void OnDisplayStart(const pc::Machine& machine) override {
    mailbox_.Post(machine.TakePicture());
    // One queued notice is enough: the window takes the latest picture anyway.
    if (!notice_queued_.exchange(true)) Push(picture_event_);
  }
  void OnRunEnd(const pc::Machine& /*machine*/, const pc::RunResult& /*result*/) override {
    Push(run_end_event_);
  }
  void NoticeTaken() { notice_queued_ = false; }

 private:
  static void Push(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }

  PictureMailbox& mailbox_;
  const Uint32 picture_event_;
  const Uint32 run_end_event_;
  std::atomic<bool> notice_queued_ = false;
};

// The window's side of a run: SDL's events in, key presses and pictures out.
class WindowLoop {
 public:
  WindowLoop(pc::Machine& machine, WindowPresenter& presenter, WindowFeed& feed,
             PictureMailbox& mailbox, Uint32 picture_event, Uint32 run_end_event,
             WindowRecording& recording)
      : recording_(recording),
        machine_(machine),
        presenter_(presenter),
        feed_(feed),
        mailbox_(mailbox),
        picture_event_(picture_event),
        run_end_event_(run_end_event) {}

  // Until the run ends: waits for events, handles each batch, shows what changed.
  void Run() {
    while (running_) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) {
        EndWithoutEvents();
        return;
      }
      do {
        HandleEvent(event);
      } while (SDL_PollEvent(&event) != 0);
      Present();
    }
  }

 private:
  // Without events the window is gone for good: end the run as its closing would.
  void EndWithoutEvents() {
    std::fprintf(stderr, "intro: the window stopped taking events (SDL: %s); powering off\n",
                 SdlReason().c_str());
    machine_.PowerOff();
  }

  void HandleEvent(const SDL_Event& event) {
    if (event.type == picture_event_) {
      feed_.NoticeTaken();
      new_picture_ = true;
    } else if (event.type == run_end_event_) {
      running_ = false;
    } else if (event.type == SDL_QUIT) {
      machine_.PowerOff();
    } else if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) machine_.PowerOff();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        redraw_ = true;
      }
    } else if (event.type == SDL_MOUSEMOTION) {
      presenter_.PointerMovedTo(event.motion.x, event.motion.y);
    } else if (event.type == SDL_KEYDOWN) {
      HandleKeyDown(event.key);
    }
  }

  void HandleKeyDown(const SDL_KeyboardEvent& key) {
    const KeyAction action = DecideKeyDown(
        key.keysym.scancode, static_cast<SDL_Keymod>(key.keysym.mod), key.repeat != 0);
    switch (action.kind) {
      case KeyAction::Kind::kNone:
        break;
      case KeyAction::Kind::kPress:
        machine_.PressKey(action.key);
        break;
      case KeyAction::Kind::kBreak:
        machine_.PressBreak();
        break;
      case KeyAction::Kind::kToggleFullscreen:
        presenter_.ToggleFullscreen();
        break;
      case KeyAction::Kind::kScreenshot:
        SaveShownPicture();
        break;
      case KeyAction::Kind::kRecord:
        recording_.Toggle();
        break;
    }
  }

  void SaveShownPicture() {
    if (!has_shown_) return;
    const ScreenshotResult saved =
        SaveScreenshot(shown_, machine_.rom(), std::chrono::system_clock::now());
    if (saved.ok) {
      std::printf("%s\n", saved.text.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "intro: cannot save the screenshot: %s\n", saved.text.c_str());
    }
  }

  // Shows the machine's latest picture when it differs from the one shown, or
  // redraws the shown one when the window asked for it.
  void Present() {
    if (new_picture_ && running_) {
      if (std::optional<pc::Picture> picture = mailbox_.Take()) {
        if (!has_shown_ || !SamePicture(*picture, shown_)) {
          shown_ = *picture;
          has_shown_ = true;
          presenter_.Show(pc::RenderPicture(shown_, machine_.rom()));
          redraw_ = false;
        }
      }
    }
    if (redraw_) presenter_.Redraw();
    new_picture_ = false;
    redraw_ = false;
  }

  WindowRecording& recording_;
  pc::Machine& machine_;
  WindowPresenter& presenter_;
  WindowFeed& feed_;
  PictureMailbox& mailbox_;
  const Uint32 picture_event_;
  const Uint32 run_end_event_;

  bool running_ = true;
  bool new_picture_ = false;
  bool redraw_ = false;
  pc::Picture shown_;
  bool has_shown_ = false;
};

// The real clock, timed by the VGA's refresh or lined up with the display's.
std::unique_ptr<pc::RealClock> MakeClock(bool refresh_host, const WindowPresenter& presenter,
                                         pc::RealClock::Steady::time_point first_vsync) {
  if (!refresh_host) return std::make_unique<pc::RealClock>(pc::kVgaTimeScale);
  const pc::TimeScale scale =
      pc::HostRefreshTimeScale(presenter.RefreshIntervalNs().value_or(kAssumedRefreshNs));
  return std::make_unique<pc::RealClock>(scale, pc::RetraceAlignedOrigin(first_vsync, scale));
}

// Picks SDL's video driver for the display the environment names; the reason
// when there is none.
std::optional<std::string> ChooseVideoDriver() {
  // A driver the user picked with SDL_VIDEODRIVER is theirs to choose.
  if (IsSet("SDL_VIDEODRIVER")) return std::nullopt;
  const std::string drivers = DisplayDrivers();
  if (drivers.empty()) return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return std::nullopt;
}

void WarnIfOffScreen() {
  if (const char* driver = SDL_GetCurrentVideoDriver(); IsOffScreenDriver(driver)) {
    std::fprintf(stderr,
                 "intro: warning: the \"%s\" video driver shows nothing and takes no keys; only "
                 "Ctrl+C in this terminal ends the run\n",
                 driver);
  }
}

}  // namespace

int RunWindow(const HostOptions& options, const pc::Program& program) {
  if (const std::optional<std::string> no_driver = ChooseVideoDriver()) return NoWindow(*no_driver);

  // Before SDL starts any thread, so that only the watcher takes the signals;
  // SDL's own handlers would turn SIGTERM into a window close.
  RunSignals run_signals;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoWindow(UnreachableDisplay());
  const SdlShutdown sdl;

  HostRun run(options);
  if (!run.OpenTrace()) return kNoWindowStatus;
  if (!run.OpenRecordings()) return kNoWindowStatus;

  const std::unique_ptr<WindowPresenter> presenter = WindowPresenter::Open(
      WindowSettings{options.square_pixels, options.scale, options.fullscreen});
  if (!presenter) return NoWindow("the display refused it (SDL: " + SdlReason() + ")");
  WarnIfOffScreen();
  SDL_StopTextInput();
  // The window's first (black) picture has just been presented: on the GPU path,
  // on a vsync, which --refresh host lines the retraces up with.
  const std::unique_ptr<pc::RealClock> clock =
      MakeClock(options.refresh_host, *presenter, pc::RealClock::Steady::now());

  const Uint32 picture_event = SDL_RegisterEvents(2);
  const Uint32 run_end_event = picture_event + 1;
  PictureMailbox mailbox;
  WindowFeed feed(mailbox, picture_event, run_end_event);
  pc::Machine& machine = run.MakeMachine(*clock);
  machine.AddObserver(&feed);
  WindowRecording recording;
  machine.AddObserver(&recording);

  pc::RunResult result;
  std::thread program_thread([&] { result = machine.Run(program); });
  run_signals.Watch([&machine](int signal) { EndRunOnSignal(machine, signal); });
  WindowLoop(machine, *presenter, feed, mailbox, picture_event, run_end_event, recording).Run();
  program_thread.join();
  run_signals.Stop();

  ReportStop(result);
  const bool recorded = run.ReportRecordings();
  if (!run.CloseTrace() || !recorded) return kNoWindowStatus;
  return result.status;
}

}  // namespace host
