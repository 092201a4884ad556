/*
 * Drives the adapter through ports and the video BIOS.
 */
#include "display/vga.h"

#include "platform/pc_services.h"

void SetVideoMode(uint8_t mode) {
  CallVideoBiosSetMode(mode);
}

void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  OutPort(kDacWriteIndexPort, index);
  OutPort(kDacDataPort, red);
  OutPort(kDacDataPort, green);
  OutPort(kDacDataPort, blue);
}

void WaitForRetraceStart() {
  // Waits out a retrace already under way, so that the second loop catches a fresh start.
  while ((InPort(kInputStatusPort) & kVerticalRetraceBit) != 0) {
  }
  while ((InPort(kInputStatusPort) & kVerticalRetraceBit) == 0) {
  }
}
