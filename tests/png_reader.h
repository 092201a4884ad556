// Reads a PNG back as libpng stores it, for checking what the program wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PngContents {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::vector<std::uint8_t> palette;  // red, green, blue per entry
  std::vector<std::uint8_t> pixels;   // one byte per pixel for 8-bit palette images
};

// Nothing when the file is missing or not a PNG.
std::optional<PngContents> ReadPng(const std::string& path);
