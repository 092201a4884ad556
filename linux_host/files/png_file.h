// Writing an pc::IndexedImage as an 8-bit palette PNG, made for speed over size.
#pragma once

#include <optional>
#include <string>

#include "pc/picture.h"

namespace host {

// Writes `image` with its full 256-colour palette; returns the error on failure.
[[nodiscard]] std::optional<std::string> WritePngFile(const std::string& path,
                                                      const pc::IndexedImage& image);

}  // namespace host
