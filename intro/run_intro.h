// The intro: one fixed run of stages with the scroller's frame loop in the middle.
#pragma once

// Runs the whole intro and ends the program: status 0, or 255 after a break.
[[noreturn]] void RunIntro();
