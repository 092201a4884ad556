/*
 * Builds pc::When values by time or by frame, with the field that the kind does not use left at 0.
 */
#include "tests/support/when.h"

namespace test_support {

pc::When AtTime(pc::Dots time) {
  return {pc::When::Kind::kTime, time, 0};
}

pc::When AtMilliseconds(std::uint64_t milliseconds) {
  return AtTime(milliseconds * pc::kDotsPerMillisecond);
}

pc::When AtFrame(std::uint64_t frame) {
  return {pc::When::Kind::kFrame, 0, frame};
}

}  // namespace test_support
