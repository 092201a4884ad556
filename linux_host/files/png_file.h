// Writing a pc::IndexedImage as an 8-bit palette PNG file, with the encoder of
// --frames (frame_png_encoder.h), through a temporary name.
#pragma once

#include <optional>
#include <string>

#include "pc/picture.h"

namespace host {

// Writes `image` with its full 256-colour palette; returns the error on failure.
[[nodiscard]] std::optional<std::string> WritePngFile(const std::string& path,
                                                      const pc::IndexedImage& image);

}  // namespace host
