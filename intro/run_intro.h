// The intro: one fixed run of stages with the scroller's frame loop in the middle.
#pragma once

#include <stdint.h>

// The scroller's column counter, 1 to 8 x the length of the scroll text.
extern int16_t ScrollPosition;

// Runs the whole intro and ends the program: status 0, or 255 after a break.
[[noreturn]] void RunIntro();
