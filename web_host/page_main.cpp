// intro.html: the intro on the stand-in PC in a web page. The picture goes to the
// page's canvas at the start of each frame's display, the page's keys go to the
// BIOS keyboard, and the clock keeps the VGA's 70.086 Hz against the browser's.
// Waits yield to the browser (Asyncify), so the whole run stays on one thread.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "intro/run_intro.h"
#include "pc/machine.h"
#include "pc/paced_clock.h"
#include "pc/picture_render.h"
#include "web_host/browser_time.h"
#include "web_host/changed_rows.h"
#include "web_host/dom_keys.h"
#include "web_host/rgba_image.h"

// The page's side, in the page's own script (web_host/page.html).
EM_JS(void, PageShowPicture,
      (const std::uint8_t* rgba, int width, int height, int first_row, int rows), {
        IntroPage.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                              first_row, rows);
      });
EM_JS(void, PageShowPlaying, (), { IntroPage.showPlaying(); });
EM_JS(void, PageShowEnd, (int status), { IntroPage.showEnd(status); });
EM_JS(void, PageToggleFullscreen, (), { IntroPage.toggleFullscreen(); });

namespace web {
namespace {

// How often the page looks for a click on "Play again" after a run.
constexpr unsigned kReplayPollMs = 50;

// The machine that takes the page's keys while the intro runs.
pc::Machine* playing = nullptr;
bool replay_asked = false;

// The picture on the page, and the next one: the page redraws the rows between the
// first and the last that differ (while the text scrolls, the band's 8 rows).
std::vector<std::uint8_t> shown_rgba;
std::vector<std::uint8_t> next_rgba;

void ShowPicture(const pc::Machine& machine) {
  const pc::IndexedImage image = pc::RenderPicture(machine.TakePicture(), machine.rom());
  IndexedToRgba(image, next_rgba);
  const RowSpan changed =
      next_rgba.size() == shown_rgba.size()
          ? ChangedRows(shown_rgba, next_rgba, static_cast<std::size_t>(image.width) * 4)
          : RowSpan{0, image.height};
  PageShowPicture(next_rgba.data(), image.width, image.height, changed.first, changed.count);
  shown_rgba.swap(next_rgba);
}

class PageScreen final : public pc::MachineObserver {
 public:
  void OnDisplayStart(const pc::Machine& machine) override { ShowPicture(machine); }
};

EM_BOOL OnKeyDown(int /*event_type*/, const EmscriptenKeyboardEvent* event, void* /*data*/) {
  const PageKeyAction action = DecideKeyDown({.code = event->code,
                                              .key = event->key,
                                              .shift = event->shiftKey != 0,
                                              .ctrl = event->ctrlKey != 0,
                                              .alt = event->altKey != 0,
                                              .repeat = event->repeat != 0});
  switch (action.kind) {
    case PageKeyAction::Kind::kNone:
      return EM_FALSE;
    case PageKeyAction::Kind::kToggleFullscreen:
      PageToggleFullscreen();
      return EM_TRUE;
    case PageKeyAction::Kind::kBreak:
      if (playing == nullptr) return EM_FALSE;
      playing->PressBreak();
      return EM_TRUE;
    case PageKeyAction::Kind::kPress:
      // Between runs the browser keeps its keys.
      if (playing == nullptr) return EM_FALSE;
      playing->PressKey(action.key);
      return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL OnReplayClick(int /*event_type*/, const EmscriptenMouseEvent* /*event*/, void* /*data*/) {
  replay_asked = true;
  return EM_TRUE;
}

// One run from power-on; its exit status.
int PlayOnce() {
  BrowserTime time;
  pc::PacedClock clock(time, pc::kVgaTimeScale, time.NowNs());
  pc::Machine machine(clock);
  PageScreen screen;
  machine.AddObserver(&screen);
  playing = &machine;
  const pc::RunResult result = machine.Run(RunIntro);
  playing = nullptr;
  ShowPicture(machine);
  return result.status;
}

}  // namespace
}  // namespace web

int main() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                  web::OnKeyDown);
  emscripten_set_click_callback("#again", nullptr, EM_FALSE, web::OnReplayClick);
  for (;;) {
    web::replay_asked = false;
    PageShowPlaying();
    PageShowEnd(web::PlayOnce());
    while (!web::replay_asked) emscripten_sleep(web::kReplayPollMs);
  }
}
