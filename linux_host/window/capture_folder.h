// Where Ctrl+F5's screenshots and Ctrl+F7's recordings go: the current folder, as
// a program started in a terminal is expected to; but the user's pictures folder
// when the current folder is the home folder (as for a start from the menu) or
// cannot be written.
#pragma once

#include <filesystem>
#include <optional>

namespace host {

// The folder for a capture now: the current folder, or the pictures folder
// (`xdg-user-dir PICTURES`, else ~/Pictures where it exists) as above; the
// current folder when there is no pictures folder.
std::filesystem::path CaptureFolder();

// The choice itself, for the folders given: `pictures` when `current` is `home`
// or cannot be written and `pictures` is a folder that can be, else `current`.
std::filesystem::path ChooseCaptureFolder(const std::filesystem::path& current,
                                          const std::optional<std::filesystem::path>& home,
                                          const std::optional<std::filesystem::path>& pictures);

}  // namespace host
