/*
 * Each effect writes DAC colours and leaves the framebuffer alone. The flash and the fade hold
 * each grey level for kFadeStepMilliseconds, so 64 levels take at least about 640 ms.
 */
#include "intro/palette_stages.h"

#include "assets/logo_tables.h"
#include "display/vga.h"
#include "platform/pc_services.h"

void PlayOpeningFlash() {
  // `level` must be signed: the loop ends when it reaches -1.
  for (int level = kBrightestLevel; level >= 0; --level) {
    const auto g = static_cast<uint8_t>(level);
    SetDacColour(0, g, g, g);
    WaitMilliseconds(kFadeStepMilliseconds);
  }
}

void BlackenPalette() {
  for (int index = 1; index <= 255; ++index) {
    SetDacColour(static_cast<uint8_t>(index), 0, 0, 0);
  }
}

void LoadLogoPalette() {
  for (int i = 0; i <= kLogoPaletteSize - 1; ++i) {
    const PaletteEntry& entry = LogoPalette[i];
    SetDacColour(entry.index, entry.red, entry.green, entry.blue);
  }
}

void PlayClosingFade() {
  for (int level = kBrightestLevel; level >= 0; --level) {
    const auto g = static_cast<uint8_t>(level);
    for (int index = 255; index >= 0; --index) {
      SetDacColour(static_cast<uint8_t>(index), g, g, g);
    }
    WaitMilliseconds(kFadeStepMilliseconds);
  }
}
