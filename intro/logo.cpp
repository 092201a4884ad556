/*
 * Copies the logo picture, stored row by row with one byte a pixel, into the framebuffer at its
 * fixed place.
 */
#include "intro/logo.h"

#include "assets/logo_tables.h"
#include "display/vga.h"
#include "platform/pc_services.h"

void DrawLogo() {
  for (int r = 0; r <= kLogoHeight - 1; ++r) {
    for (int c = 0; c <= kLogoWidth - 1; ++c) {
      const uint8_t v = LogoPicture[r * kLogoWidth + c];
      if (v != 0) {
        PokeByte(kFramebufferSegment, PixelOffset(kLogoLeft + c, kLogoTop + r), v);
      }
    }
  }
}
