// The intro in a window, in real time. The intro runs on its own thread on a
// paced clock, whose time moves by its waits exactly as headless; this thread
// owns the window: it turns key presses into BIOS keys and presents the picture
// that the machine shows at the start of each frame's active display.
#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host_common/exit_status.h"
#include "linux_host/host_run.h"
#include "linux_host/hosts.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/run_signals.h"
#include "linux_host/window/lower_priority.h"
#include "linux_host/window/sdl_display.h"
#include "linux_host/window/window_loop.h"
#include "linux_host/window/window_presenter.h"
#include "linux_host/window/window_recording.h"
#include "linux_host/window/window_title.h"
#include "linux_host/window/x11_watch.h"
#include "pc/machine.h"
#include "pc/paced_clock.h"
#include "pc/steady_time.h"
#include "pc/time_scale.h"

namespace host {
namespace {

using host_common::kFailureStatus;
constexpr std::uint64_t kAssumedRefreshNs = 1'000'000'000 / 60;

struct SdlShutdown {
  ~SdlShutdown() {
    if (!display_lost) SDL_Quit();
  }
  // SDL's shutdown would ask the display about a window that is gone, and Xlib
  // would end the program over the answer once SDL has put its handlers back.
  bool display_lost = false;
};

int NoWindow(const std::string& why) {
  std::fprintf(stderr, "%s: cannot open a window: %s; run with --headless to play without one\n",
               ProgramName(), why.c_str());
  return kFailureStatus;
}

// The paced clock, timed by the VGA's refresh from now or lined up with the
// display's, whose vsync was at `first_vsync_ns`.
std::unique_ptr<pc::PacedClock> MakeClock(bool refresh_host, const WindowPresenter& presenter,
                                          pc::RealTime& real, std::uint64_t first_vsync_ns) {
  if (!refresh_host) {
    return std::make_unique<pc::PacedClock>(real, pc::kVgaTimeScale, first_vsync_ns);
  }
  const pc::TimeScale scale =
      pc::HostRefreshTimeScale(presenter.RefreshIntervalNs().value_or(kAssumedRefreshNs));
  return std::make_unique<pc::PacedClock>(real, scale,
                                          pc::RetraceAlignedOrigin(first_vsync_ns, scale));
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
  // The recordings first, held in temporary files, and the trace last, which is
  // written in place: a run refused on the way leaves every file as it was. The
  // encoders start their threads at the recordings' lower priority.
  if (!OnLowerPriorityThread([&run] { return run.OpenRecordings(); })) {
    return run.RefusedStatus();
  }
  if (!run.OpenTrace()) return run.RefusedStatus();

  const std::unique_ptr<WindowPresenter> presenter = WindowPresenter::Open(
      WindowSettings{options.square_pixels, options.scale, options.fullscreen});
  if (!presenter) return NoWindow("the display refused it (SDL: " + SdlReason() + ")");
  WarnIfOffScreen();
  X11Watch x11(presenter->window());
  SDL_StopTextInput();
  // The window's first (black) picture has just been presented: on the GPU path,
  // on a vsync, which --refresh host lines the retraces up with.
  pc::SteadyTime real_time;
  const std::unique_ptr<pc::PacedClock> clock =
      MakeClock(options.refresh_host, *presenter, real_time, real_time.NowNs());

  PictureMailbox mailbox;
  WindowFeed feed(mailbox);
  Recorder* const recorder = run.HandOverRecordings();
  pc::Machine& machine = run.MakeMachine(*clock);
  machine.AddObserver(&feed);
  WindowTitle title(presenter->window());
  WindowRecording recording(recorder, machine.rom(),
                            [&title](const std::string& text) { title.Tell(text); });
  machine.AddObserver(&recording);

  pc::RunResult result;
  std::thread program_thread([&] { result = machine.Run(program); });
  run_signals.Watch([&run](int signal) { run.OnSignal(signal); });
  x11.OnConnectionLost([&] {
    machine.PowerOff();
    program_thread.join();
    recording.Join();
    run_signals.Stop();
    run.CloseTrace();
  });
  RunWindowLoop(machine, *clock, *presenter, x11, feed, mailbox, recording, title);
  program_thread.join();
  recording.Join();
  result = run.Ended(result);
  run_signals.Stop();
  if (x11.WindowGone()) {
    presenter->ForgetWindow();
    sdl.display_lost = true;
  }

  ReportStop(result);
  const bool recorded = run.ReportRecordings() && !recording.FellBehind();
  if (!run.CloseTrace() || !recorded) return kFailureStatus;
  return result.status;
}

}  // namespace host
