/*
 * Runs the intro's stages in order, from setting the graphics mode to leaving the program.
 */
#include "intro/run_intro.h"

#include "display/vga.h"
#include "intro/logo.h"
#include "intro/palette_stages.h"
#include "intro/scroller.h"
#include "platform/pc_services.h"

void RunIntro() {
  SetVideoMode(kGraphicsMode);
  PlayOpeningFlash();
  BlackenPalette();
  LoadLogoPalette();
  DrawLogo();
  // DrawScrollColumn reads FontTable, so this must come before the loop.
  CaptureFont();
  ScrollPosition = 1;
  do {
    WaitForRetraceStart();
    ScrollBand();
    DrawScrollColumn(ScrollPosition);
    AdvanceScrollPosition();
  } while (!KeyWaiting());
  TakeKey();
  PlayClosingFade();
  SetVideoMode(kTextMode);
  ExitProgram(0);
}
