// Reads an indexed PNG file as it is stored, without converting its pixels.
#pragma once

#include <string>

#include "tools/logo_tables/indexed_picture.h"

struct PngReadResult {
  IndexedPicture picture;
  std::string error;  // empty when the file was read
};

// Pictures of other colour types or depths are read as far as their header,
// so that the rules can name what is wrong with them.
PngReadResult ReadIndexedPng(const std::string& path);
