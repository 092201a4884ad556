// The window's side of a run in the window host: the feed that hands the
// machine's pictures to the window's thread, and the loop on that thread that
// takes SDL's events in and shows what changed.
#pragma once

#include <atomic>

#include "linux_host/window/picture_mailbox.h"
#include "linux_host/window/window_presenter.h"
#include "linux_host/window/window_recording.h"
#include "linux_host/window/window_title.h"
#include "linux_host/window/x11_watch.h"
#include "pc/machine.h"
#include "pc/paced_clock.h"

namespace host {

// Hands the machine's picture at each display start to the window's thread,
// which takes it at its own pace, and tells of the end of the run.
class WindowFeed final : public pc::MachineObserver {
 public:
  explicit WindowFeed(PictureMailbox& mailbox) : mailbox_(mailbox) {}

  void OnDisplayStart(const pc::Machine& machine) override { mailbox_.Post(machine.vga()); }
  void OnRunEnd(const pc::Machine& /*machine*/, const pc::RunResult& /*result*/) override {
    ended_ = true;
    mailbox_.Close();
  }
  bool Ended() const { return ended_; }

 private:
  PictureMailbox& mailbox_;
  std::atomic<bool> ended_ = false;
};

// Runs the window's side until the run ends or the window is gone: SDL's
// events in, key presses and pictures out.
void RunWindowLoop(pc::Machine& machine, pc::PacedClock& clock, WindowPresenter& presenter,
                   X11Watch& x11, const WindowFeed& feed, PictureMailbox& mailbox,
                   WindowRecording& recording, WindowTitle& title);

}  // namespace host
