#include "linux_host/window/sdl_display.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "linux_host/messages/program_name.h"

namespace host {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The SDL video drivers for the displays the environment names, in SDL's own
// order; empty when it names none.
std::string DisplayDrivers() {
  std::string drivers;
  if (IsSet("DISPLAY")) drivers = "x11";
  if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// SDL's drivers that draw nowhere: the window exists only in memory and no key
// can reach it.
bool IsOffScreenDriver(const char* driver) {
  const std::string name = driver != nullptr ? driver : "";
  return name == "dummy" || name == "offscreen";
}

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

}  // namespace

std::optional<std::string> ChooseVideoDriver() {
  // A driver the user picked with SDL_VIDEODRIVER is theirs to choose.
  if (IsSet("SDL_VIDEODRIVER")) return std::nullopt;
  const std::string drivers = DisplayDrivers();
  if (drivers.empty()) return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return std::nullopt;
}

bool InitSdl() {
  const CLocaleForSdlInit locale;
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

std::string SdlReason() {
  std::string reason = SDL_GetError();
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  return reason.empty() ? "no reason given" : reason;
}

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

void WarnIfOffScreen() {
  if (const char* driver = SDL_GetCurrentVideoDriver(); IsOffScreenDriver(driver)) {
    std::fprintf(stderr,
                 "%s: warning: the \"%s\" video driver shows nothing and takes no keys; only "
                 "Ctrl+C in this terminal ends the run\n",
                 ProgramName(), driver);
  }
}

}  // namespace host
