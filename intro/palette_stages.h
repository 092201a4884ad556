// The colour effects, all made by reprogramming the DAC.
#pragma once

constexpr int kFadeStepMilliseconds = 10;
constexpr int kBrightestLevel = 63;
// The closing fade's waits, one a level.
constexpr int kClosingFadeMilliseconds = (kBrightestLevel + 1) * kFadeStepMilliseconds;

// Colour 0 goes from white to black in 64 steps; the screen holds only colour 0.
void PlayOpeningFlash();
// Colours 1 to 255 become black.
void BlackenPalette();
// Sets the logo's colours.
void LoadLogoPalette();
// Every colour goes to white, then all fade to black in 64 steps.
void PlayClosingFade();
