#include "linux_host/recording/video_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "linux_host/messages/program_name.h"
#include "linux_host/recording/module_file.h"
#include "linux_host/recording/video_module_abi.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct LoadedModule {
  VideoModuleEncoderLookup encoder = nullptr;
  std::string problem;  // when there is no encoder function: why, after "the video module ..."
};

// Where the module may be: beside the program, then where the install keeps it.
std::optional<fs::path> FindModule() {
  std::error_code error;
  const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return std::nullopt;
  for (const fs::path& candidate : {folder / INTRO_VIDEO_MODULE_FILE,
                                    folder / INTRO_VIDEO_MODULE_DIR / INTRO_VIDEO_MODULE_FILE}) {
    if (fs::exists(candidate, error)) return candidate.lexically_normal();
  }
  return std::nullopt;
}

LoadedModule Load() {
  const std::optional<fs::path> path = FindModule();
  if (!path) return {nullptr, "which is not installed"};
  // Read before it is loaded: a damaged or foreign module is refused with
  // nothing of it mapped or run.
  const std::variant<std::string, ModuleProblem> note =
      ReadModuleNote(path->string(), kVideoModuleNoteName, kVideoModuleNoteType);
  if (const auto* problem = std::get_if<ModuleProblem>(&note))
    return {nullptr, "but " + problem->text};
  const std::string& version = std::get<std::string>(note);
  if (version != INTRO_VERSION) {
    const std::string found = version.empty() ? "of no version" : "of version " + version;
    return {nullptr, "of version " INTRO_VERSION ", but " + path->string() + " is " + found};
  }
  // Every symbol bound now: a module that cannot work fails here, before the run.
  void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    return {nullptr, "but " + path->string() + " cannot be loaded: " + dlerror()};
  const auto encoder =
      reinterpret_cast<VideoModuleEncoderLookup>(dlsym(module, kVideoModuleEncoderSymbol));
  if (encoder == nullptr) return {nullptr, "but " + path->string() + " offers no encoders"};
  // Never unloaded: its encoders' code runs until the program ends.
  return {encoder, ""};
}

}  // namespace

StartEncoder VideoModuleEncoder(std::string_view extension, std::string& error) {
  static const LoadedModule module = Load();
  const std::string needs = std::string(ProgramName()) + ": recording " + std::string(extension) +
                            " needs the video module (package " INTRO_VIDEO_PACKAGE ")";
  if (module.encoder == nullptr) {
    error = needs + ", " + module.problem;
    return nullptr;
  }
  const StartEncoder start = module.encoder(std::string(extension).c_str());
  if (start == nullptr) error = needs + ", whose encoders do not include it";
  return start;
}

}  // namespace host
