/*
 * Renders the picture with the ROM, writes it as a PNG named after the time, and hands back the
 * absolute path or the error text.
 */
#include "linux_host/window/screenshot.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "linux_host/files/png_file.h"
#include "pc/picture_render.h"

namespace host {

std::string ScreenshotFileName(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  // `seconds` has lost the fraction, so the milliseconds come from the count since the epoch:
  // 1700000000123 % 1000 gives 123.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char name[64];
  std::snprintf(name, sizeof name, "intro-%04d%02d%02d-%02d%02d%02d-%03d.png", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(milliseconds));
  return name;
}

ScreenshotResult SaveScreenshot(const pc::Picture& picture, const pc::Rom& rom,
                                const std::filesystem::path& folder,
                                std::chrono::system_clock::time_point time) {
  std::error_code error;
  // With an error_code a failure comes back as a value, and leaves through the result as a failed
  // write does.
  std::filesystem::path path = std::filesystem::absolute(folder / ScreenshotFileName(time), error);
  if (error) return {false, error.message()};
  if (const auto failure = WritePngFile(path.string(), pc::RenderPicture(picture, rom))) {
    return {false, *failure};
  }
  return {true, path.string()};
}

}  // namespace host
