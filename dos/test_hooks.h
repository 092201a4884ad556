// Points of the lowest layer at which a test build of the DOS program can act or
// take the time. The shipped program links no_test_hooks.cpp, which does nothing.
#pragma once

#include <stdint.h>

enum class ServicePoint : uint8_t {
  kBeforeModeSet,  // `value` is the mode
  kAfterModeSet,   // `value` is the mode
  kAfterWait,
  kKeyTest,  // each KeyWaiting call, once a frame
  kAfterTakeKey,
  kBeforeExit,  // `value` is the status
};

void AtServicePoint(ServicePoint point, uint8_t value);
