/*
 * Builds the scroller's text at compile time and stops the build when text, length byte and
 * kScrollTextLength disagree. The header's extern declaration gives the constexpr array external
 * linkage.
 */
#include "assets/scroll_text.h"

// A macro, because joining the text to the length byte needs adjacent literals.
#define SCROLL_TEXT_CHARACTERS                                                                  \
  "  "                                                                                          \
  "The KobaltMuehlE 95! presents another famous release ;)"                                     \
  "       "                                                                                     \
  "MemberZ:"                                                                                    \
  "  "                                                                                          \
  "MolcH! * Kwirl! * TaaTu! * am Rumpelbach! * KlimperKastanien! * SchnarchHummeL! * WuSeL! * " \
  "ZACK!"                                                                                       \
  "           "                                                                                 \
  "Are we not all a little bit KobaltMuehle?"                                                   \
  "                          "

// sizeof also counts the closing zero, hence the - 1.
static_assert(sizeof(SCROLL_TEXT_CHARACTERS) - 1 == kScrollTextLength);

// "\370" is the length byte, 248.
constexpr uint8_t ScrollText[256] = "\370" SCROLL_TEXT_CHARACTERS;
// Octal 370 is 3 * 64 + 7 * 8 = 248; a text of another length needs a new prefix too. Elements 249
// to 255 are zero.
static_assert(ScrollText[0] == kScrollTextLength);
