// The logo picture, drawn once above the scroller.
#pragma once

constexpr int kLogoLeft = 21;
constexpr int kLogoTop = 35;

// Copies the picture into the framebuffer; 0 bytes leave the screen as it is.
void DrawLogo();
