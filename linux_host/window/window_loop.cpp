#include "linux_host/window/window_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "linux_host/messages/program_name.h"
#include "linux_host/window/capture_folder.h"
#include "linux_host/window/screenshot.h"
#include "linux_host/window/sdl_display.h"
#include "linux_host/window/sdl_keys.h"
#include "linux_host/window/shown_picture.h"
#include "pc/retrace.h"
#include "pc/steady_time.h"

namespace host {
namespace {

// The window's side of a run: SDL's events in, key presses and pictures out. On X
// it sleeps on the X connection and the mailbox together, so that it wakes once
// for each new picture and for events, and the intro's thread makes no call into
// the display server; elsewhere it sleeps in SDL's event wait until just after
// the next display start.
// For bench/window_lateness.py: with INTRO_LATENESS_LOG naming a file, one line
// for each picture put on screen, how many microseconds after the instant of its
// display start on the paced clock (origin + that instant) it was shown. Below
// zero when the machine ran ahead to the display start.
class LatenessLog {
 public:
  LatenessLog() {
    if (const char* path = std::getenv("INTRO_LATENESS_LOG")) file_ = std::fopen(path, "w");
  }
  ~LatenessLog() {
    if (file_ != nullptr) std::fclose(file_);
  }
  LatenessLog(const LatenessLog&) = delete;
  LatenessLog& operator=(const LatenessLog&) = delete;

  // The picture of the display start that `clock`'s time lies in is on screen.
  void Shown(pc::PacedClock& clock) {
    if (file_ == nullptr) return;
    const std::uint64_t shown = pc::SteadyNanoseconds();
    const pc::Dots display_start = clock.Now() / pc::kDotsPerFrame * pc::kDotsPerFrame;
    const auto lateness = static_cast<std::int64_t>(shown - clock.TimeOf(display_start));
    std::fprintf(file_, "%lld\n", static_cast<long long>(lateness / 1000));
  }

 private:
  std::FILE* file_ = nullptr;
};

class WindowLoop {
 public:
  WindowLoop(pc::Machine& machine, pc::PacedClock& clock, WindowPresenter& presenter, X11Watch& x11,
             const WindowFeed& feed, PictureMailbox& mailbox, WindowRecording& recording,
             WindowTitle& title)
      : recording_(recording),
        title_(title),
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
  using Steady = std::chrono::steady_clock;

  // SDL's wait gives no event both at its timeout and when it fails; failing
  // time after time, it would spin.
  static constexpr int kFailedWaitsToGiveUp = 100;
  // The intro's thread posts the picture a few microseconds after the display
  // start; the window looks for it this much later.
  static constexpr std::chrono::microseconds kPictureMargin{200};

  // Handles the events that come until the next picture; false when SDL's wait
  // keeps failing. On X the wait is on the connection itself, so that SDL
  // gathers events only when there are some.
  bool WaitForEventsOrPicture() {
    const std::optional<std::chrono::nanoseconds> title_change = title_.Update(Steady::now());
    if (const std::optional<bool> input = x11_.WaitForInput(mailbox_.wake_fd(), title_change)) {
      if (*input) HandleEvents();
      return true;
    }
    const auto start = Steady::now();
    const auto wait = NextPictureTime() - start;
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
    return Steady::time_point(std::chrono::duration_cast<Steady::duration>(
               std::chrono::nanoseconds(clock_.TimeOf(next)))) +
           kPictureMargin;
  }

  void HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  }

  // Without events the window is gone for good: end the run as its closing would.
  void EndWithoutEvents() {
    std::fprintf(stderr, "%s: the window stopped taking events (SDL: %s); powering off\n",
                 ProgramName(), SdlReason().c_str());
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
        recording_.Toggle(CaptureFolder());
        break;
    }
  }

  void SaveShownPicture() {
    if (!shown_.taken()) return;
    const ScreenshotResult saved = SaveScreenshot(shown_.picture(), machine_.rom(), CaptureFolder(),
                                                  std::chrono::system_clock::now());
    if (saved.ok) {
      std::printf("%s\n", saved.text.c_str());
      std::fflush(stdout);
      title_.Tell("screenshot saved as " + saved.text);
    } else {
      std::fprintf(stderr, "%s: cannot save the screenshot: %s\n", ProgramName(),
                   saved.text.c_str());
      title_.Tell(saved.text);
    }
  }

  // Shows what changed in the machine's picture, or redraws the shown one when
  // the window asked for it.
  void Present() {
    if (shown_.Update(mailbox_, machine_.rom())) {
      presenter_.Show(shown_.view(), shown_.changed());
      lateness_.Shown(clock_);
      redraw_ = false;
    }
    if (redraw_) presenter_.Redraw();
    redraw_ = false;
  }

  WindowRecording& recording_;
  WindowTitle& title_;
  pc::Machine& machine_;
  pc::PacedClock& clock_;
  WindowPresenter& presenter_;
  X11Watch& x11_;
  const WindowFeed& feed_;
  PictureMailbox& mailbox_;

  bool redraw_ = false;
  int failed_waits_ = 0;
  ShownPicture shown_;
  LatenessLog lateness_;
};

}  // namespace

void RunWindowLoop(pc::Machine& machine, pc::PacedClock& clock, WindowPresenter& presenter,
                   X11Watch& x11, const WindowFeed& feed, PictureMailbox& mailbox,
                   WindowRecording& recording, WindowTitle& title) {
  WindowLoop(machine, clock, presenter, x11, feed, mailbox, recording, title).Run();
}

}  // namespace host
