// The scroller's text, as a length-prefixed string.
#pragma once

#include <stdint.h>

constexpr int kScrollTextLength = 248;

// ScrollText[0] is the length, ScrollText[1] the first character; room for 255.
extern const uint8_t ScrollText[256];
