// Ctrl+F5 in the window: the picture as it stands, as a PNG in the capture folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "pc/picture.h"
#include "pc/rom.h"

namespace host {

// "intro-20261222-134502-123.png": local date, time and milliseconds of `time`.
std::string ScreenshotFileName(std::chrono::system_clock::time_point time);

// Writes the screenshot into `folder` and returns its path, or the error.
struct ScreenshotResult {
  bool ok = false;
  std::string text;  // the absolute path, or what went wrong
};
ScreenshotResult SaveScreenshot(const pc::Picture& picture, const pc::Rom& rom,
                                const std::filesystem::path& folder,
                                std::chrono::system_clock::time_point time);

}  // namespace host
