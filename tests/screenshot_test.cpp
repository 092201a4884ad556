/*
 * Checks that a screenshot's file name carries the local date and time, down to the millisecond.
 */
#include "linux_host/window/screenshot.h"

#include <gtest/gtest.h>

#include <ctime>

namespace host {
namespace {

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute,
                                                int second, int millisecond) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether summer time applies, so the hour comes back
  // unshifted.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local)) +
         std::chrono::milliseconds(millisecond);
}

TEST(ScreenshotTest, FileNameCarriesLocalDateTimeAndMilliseconds) {
  EXPECT_EQ(ScreenshotFileName(LocalTime(2026, 12, 22, 13, 45, 2, 123)),
            "intro-20261222-134502-123.png");
  // Single digits in the fields show the zero padding: 9 milliseconds become "009".
  EXPECT_EQ(ScreenshotFileName(LocalTime(1995, 1, 9, 7, 5, 0, 9)), "intro-19950109-070500-009.png");
}

}  // namespace
}  // namespace host
