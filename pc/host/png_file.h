// Writing an IndexedImage as an 8-bit palette PNG, made for speed over size.
#pragma once

#include <optional>
#include <string>

#include "pc/picture.h"

namespace pc {

// Writes `image` with its full 256-colour palette; returns the error on failure.
[[nodiscard]] std::optional<std::string> WritePngFile(const std::string& path,
                                                      const IndexedImage& image);

}  // namespace pc
