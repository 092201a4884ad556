/*
 * Fills the hook with an empty body, so service points change nothing.
 */
#include "dos/test_hooks.h"

void AtServicePoint(ServicePoint, uint8_t) {}
