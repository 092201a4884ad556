// Reaching the display through SDL: which video driver, SDL's start, and the
// reasons, each on one line, when the display cannot be had.
#pragma once

#include <optional>
#include <string>

namespace host {

// Picks SDL's video driver for the display the environment names; the reason
// when it names none. Left alone, SDL would fall back to drawing off screen,
// and a run nobody sees would never end.
std::optional<std::string> ChooseVideoDriver();
// SDL_Init for video; false when the display cannot be reached.
bool InitSdl();
// SDL's last error on one line.
std::string SdlReason();
// Names the displays the environment gave SDL to reach, with SDL's reason.
std::string UnreachableDisplay();
// Warns on stderr when the driver SDL chose draws nowhere and takes no keys.
void WarnIfOffScreen();

}  // namespace host
