#include "linux_host/window/capture_folder.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace host {
namespace {

std::optional<std::filesystem::path> HomeFolder() {
  // An empty HOME counts as unset, or it would give a relative path.
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

// What `xdg-user-dir PICTURES` prints: the folder set in the user's
// user-dirs.dirs, or the home folder when none is set.
std::optional<std::filesystem::path> XdgPicturesFolder() {
  std::FILE* output = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (output == nullptr) return std::nullopt;
  std::string text;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), output) != nullptr) text += buffer.data();
  const int status = pclose(output);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The shell's own failure shows here too: status is not 0 when xdg-user-dir is not installed.
  if (status != 0 || text.empty()) return std::nullopt;
  return std::filesystem::path(text);
}

// Compares the folders themselves, not their spelling, so a symbolic link to the home folder
// matches it. A folder that does not exist gives false through the error code.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The pictures folder, unless it is just the home folder.
std::optional<std::filesystem::path> PicturesFolder(
    const std::optional<std::filesystem::path>& home) {
  if (const std::optional<std::filesystem::path> xdg = XdgPicturesFolder()) {
    // The home folder as an answer means that no pictures folder is set, so the search goes on to
    // ~/Pictures.
    if (IsFolder(*xdg) && !(home && SameFolder(*xdg, *home))) return xdg;
  }
  if (home && IsFolder(*home / "Pictures")) return *home / "Pictures";
  return std::nullopt;
}

bool Writable(const std::filesystem::path& folder) {
  return access(folder.c_str(), W_OK) == 0;
}

bool NeedsPicturesFolder(const std::filesystem::path& current,
                         const std::optional<std::filesystem::path>& home) {
  const bool at_home = home && SameFolder(current, *home);
  return at_home || !Writable(current);
}

}  // namespace

std::filesystem::path ChooseCaptureFolder(const std::filesystem::path& current,
                                          const std::optional<std::filesystem::path>& home,
                                          const std::optional<std::filesystem::path>& pictures) {
  // A pictures folder that cannot be written is passed by, as a missing one is.
  if (NeedsPicturesFolder(current, home) && pictures && IsFolder(*pictures) &&
      Writable(*pictures)) {
    return *pictures;
  }
  return current;
}

std::filesystem::path CaptureFolder() {
  std::error_code error;
  // On failure the path is empty; access() then fails on it, which leads to the pictures folder.
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::optional<std::filesystem::path> home = HomeFolder();
  // Asked only when needed: it runs a program.
  if (!NeedsPicturesFolder(current, home)) return current;
  return ChooseCaptureFolder(current, home, PicturesFolder(home));
}

}  // namespace host
