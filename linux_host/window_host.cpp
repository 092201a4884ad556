// The intro in a window, in real time. The intro runs on its own thread on a real
// clock, exactly as headless; this thread owns the window: it turns key presses
// into BIOS keys and presents the picture that the machine shows at the start of
// each frame's active display.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "linux_host/host_run.h"
#include "linux_host/hosts.h"
#include "linux_host/picture_mailbox.h"
#include "linux_host/run_signals.h"
#include "linux_host/screenshot.h"
#include "linux_host/sdl_keys.h"
#include "linux_host/shown_picture.h"
#include "linux_host/window_presenter.h"
#include "linux_host/window_recording.h"
#include "linux_host/x11_watch.h"
#include "pc/machine.h"
#include "pc/picture_render.h"
#include "pc/real_clock.h"
#include "pc/retrace.h"

namespace host {
namespace {

constexpr int kNoWindowStatus = 1;
constexpr std::uint64_t kAssumedRefreshNs = 1'000'000'000 / 60;

struct SdlShutdown {
  ~SdlShutdown() {
    if (!display_lost) SDL_Quit();
  }
  // SDL's shutdown would ask the display about a window that is gone, and Xlib
  // would end the program over the answer once SDL has put its handlers back.
  bool display_lost = false;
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

// Hands the machine's picture at each display start to the window's thread,
// which takes it at its own pace, and tells of the end of the run.
class WindowFeed final : public pc::MachineObserver {
 public:
  explicit WindowFeed(PictureMailbox& mailbox) : mailbox_(mailbox) {}

  void OnDisplayStart(const pc::Machine& machine) override { mailbox_.Post(machine.vga()); }
  void OnRunEnd(const pc::Machine& /*machine*/, const pc::RunResult& /*result*/) override {
    ended_ = true;
  }
  bool Ended() const { return ended_; }

 private:
  PictureMailbox& mailbox_;
  std::atomic<bool> ended_ = false;
};

// The window's side of a run: SDL's events in, key presses and pictures out. It
// sleeps in SDL's event wait until the next display start, so that a new picture
// costs the intro's thread no call into the display server.
class WindowLoop {
 public:
  WindowLoop(pc::Machine& machine, pc::RealClock& clock, WindowPresenter& presenter, X11Watch& x11,
             const WindowFeed& feed, PictureMailbox& mailbox, WindowRecording& recording)
      : recording_(recording),
        machine_(machine),
        clock_(clock),
        presenter_(presenter),
        x11_(x11),
        feed_(feed),
        mailbox_(mailbox) {}

  // Until the run ends: waits for events or the next picture, handles the
  // events, shows what changed.
  void Run() {
    while (!feed_.Ended()) {
      if (!WaitForEventsOrPicture()) {
        EndWithoutEvents();
        return;
      }
      if (x11_.WindowGone()) {
        // Destroyed from outside: the run ends as when the window is closed.
        machine_.PowerOff();
      } else if (!feed_.Ended()) {
        Present();
      }
    }
  }

 private:
  using Steady = pc::RealClock::Steady;

  // SDL's wait gives no event both at its timeout and when it fails; failing
  // time after time, it would spin.
  static constexpr int kFailedWaitsToGiveUp = 100;
  // The intro's thread posts the picture a few microseconds after the display
  // start; the window looks for it this much later.
  static constexpr std::chrono::microseconds kPictureMargin{200};

  // Handles the events that come until just after the next display start; false
  // when SDL's wait keeps failing. On X the wait is on the connection itself, so
  // that SDL gathers events only when there are some.
  bool WaitForEventsOrPicture() {
    const auto start = Steady::now();
    const auto wait = NextPictureTime() - start;
    if (const std::optional<bool> input = x11_.WaitForInput(wait)) {
      if (*input) HandleEvents();
      return true;
    }
    // Rounded up, and a millisecond more, as SDL counts whole milliseconds from
    // the one it is in.
    const int timeout =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()) + 1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(timeout, 1)) != 0) {
      failed_waits_ = 0;
      HandleEvent(event);
      HandleEvents();
      return true;
    }
    const bool early = Steady::now() - start < std::chrono::milliseconds(timeout - 1);
    return !early || ++failed_waits_ < kFailedWaitsToGiveUp;
  }

  Steady::time_point NextPictureTime() {
    const pc::Dots next = (clock_.Now() / pc::kDotsPerFrame + 1) * pc::kDotsPerFrame;
    return clock_.TimeOf(next) + kPictureMargin;
  }

  void HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  }

  // Without events the window is gone for good: end the run as its closing would.
  void EndWithoutEvents() {
    std::fprintf(stderr, "intro: the window stopped taking events (SDL: %s); powering off\n",
                 SdlReason().c_str());
    machine_.PowerOff();
  }

  void HandleEvent(const SDL_Event& event) {
    x11_.Notice(event);
    if (event.type == SDL_QUIT) {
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
    if (!shown_.taken()) return;
    const ScreenshotResult saved =
        SaveScreenshot(shown_.picture(), machine_.rom(), std::chrono::system_clock::now());
    if (saved.ok) {
      std::printf("%s\n", saved.text.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "intro: cannot save the screenshot: %s\n", saved.text.c_str());
    }
  }

  // Shows what changed in the machine's picture, or redraws the shown one when
  // the window asked for it.
  void Present() {
    if (shown_.Update(mailbox_, machine_.rom())) {
      presenter_.Show(shown_.view(), shown_.changed());
      redraw_ = false;
    }
    if (redraw_) presenter_.Redraw();
    redraw_ = false;
  }

  WindowRecording& recording_;
  pc::Machine& machine_;
  pc::RealClock& clock_;
  WindowPresenter& presenter_;
  X11Watch& x11_;
  const WindowFeed& feed_;
  PictureMailbox& mailbox_;

  bool redraw_ = false;
  int failed_waits_ = 0;
  ShownPicture shown_;
};

// The intro takes keys, never text, so X's input method (opened in SDL_Init) may
// as well be opened in the C locale: that skips reading the user's locale and
// compose tables, two thirds of SDL's start-up.
class CLocaleForSdlInit {
 public:
  CLocaleForSdlInit() {
    if (const char* value = std::getenv("LC_ALL")) saved_ = value;
    setenv("LC_ALL", "C", 1);
  }
  ~CLocaleForSdlInit() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  CLocaleForSdlInit(const CLocaleForSdlInit&) = delete;
  CLocaleForSdlInit& operator=(const CLocaleForSdlInit&) = delete;

 private:
  std::optional<std::string> saved_;
};

bool InitSdl() {
  const CLocaleForSdlInit locale;
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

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
  if (!InitSdl()) return NoWindow(UnreachableDisplay());
  SdlShutdown sdl;

  HostRun run(options);
  if (!run.OpenTrace()) return kNoWindowStatus;
  if (!run.OpenRecordings()) return kNoWindowStatus;

  const std::unique_ptr<WindowPresenter> presenter = WindowPresenter::Open(
      WindowSettings{options.square_pixels, options.scale, options.fullscreen});
  if (!presenter) return NoWindow("the display refused it (SDL: " + SdlReason() + ")");
  WarnIfOffScreen();
  X11Watch x11(presenter->window());
  SDL_StopTextInput();
  // The window's first (black) picture has just been presented: on the GPU path,
  // on a vsync, which --refresh host lines the retraces up with.
  const std::unique_ptr<pc::RealClock> clock =
      MakeClock(options.refresh_host, *presenter, pc::RealClock::Steady::now());

  PictureMailbox mailbox;
  WindowFeed feed(mailbox);
  pc::Machine& machine = run.MakeMachine(*clock);
  machine.AddObserver(&feed);
  WindowRecording recording;
  machine.AddObserver(&recording);

  pc::RunResult result;
  std::thread program_thread([&] { result = machine.Run(program); });
  run_signals.Watch([&machine](int signal) { EndRunOnSignal(machine, signal); });
  x11.OnConnectionLost([&] {
    machine.PowerOff();
    program_thread.join();
    run_signals.Stop();
    run.CloseTrace();
  });
  WindowLoop(machine, *clock, *presenter, x11, feed, mailbox, recording).Run();
  program_thread.join();
  run_signals.Stop();
  if (x11.WindowGone()) {
    presenter->ForgetWindow();
    sdl.display_lost = true;
  }

  ReportStop(result);
  const bool recorded = run.ReportRecordings();
  if (!run.CloseTrace() || !recorded) return kNoWindowStatus;
  return result.status;
}

}  // namespace host
