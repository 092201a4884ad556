/*
 * Decides whether a picture can serve as the logo and extracts its palette in 6-bit DAC colours.
 * CheckLogo runs five checks in a fixed order and returns the first complaint as text, an empty
 * string meaning that the picture passed. The order matters: the early checks prove the sizes and
 * indices that the later ones use without looking again. The pixel counts gathered by the second
 * check are handed on to the background check.
 */
#include "tools/logo_tables/logo_rules.h"

#include <array>
#include <string>

// Each row is a palette index followed by its 6-bit red, green and blue.
const PaletteEntry kTellingRows[9] = {
    {1, 4, 0, 0},      {206, 49, 35, 39}, {208, 51, 35, 39}, {210, 53, 35, 39}, {211, 49, 37, 41},
    {212, 49, 37, 43}, {214, 51, 39, 41}, {215, 51, 39, 43}, {218, 55, 41, 45},
};

namespace {

std::string Pixel(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string Colour(const PaletteEntry& entry) {
  return "(" + std::to_string(entry.red) + ", " + std::to_string(entry.green) + ", " +
         std::to_string(entry.blue) + ")";
}

// Must come first: it proves that there is one pixel for each position, which the later checks
// rely on when they compute y * width + x.
std::string CheckFormat(const IndexedPicture& picture) {
  if (picture.width != kLogoWidth || picture.height != kLogoHeight) {
    return "size is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
           ", the logo must be " + std::to_string(kLogoWidth) + " x " + std::to_string(kLogoHeight);
  }
  if (picture.bit_depth != 8 || picture.colour_type != kPngIndexedColourType) {
    return "not an 8-bit indexed picture (bit depth " + std::to_string(picture.bit_depth) +
           ", colour type " + std::to_string(picture.colour_type) +
           "); save it with a 256-colour palette";
  }
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    return "holds " + std::to_string(picture.pixels.size()) + " pixels, not " +
           std::to_string(picture.width * picture.height);
  }
  return {};
}

// Fills `counts` with the number of pixels per index; the counts are complete only when the result
// is empty.
std::string CheckPixels(const IndexedPicture& picture, std::array<int, 256>& counts) {
  counts.fill(0);
  const int palette_size = static_cast<int>(picture.palette.size());
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int index = picture.pixels[y * picture.width + x];
      if (!IsLogoIndex(index)) {
        return Pixel(x, y) + " is index " + std::to_string(index) + ", which the logo may not use";
      }
      if (index >= palette_size) {
        return Pixel(x, y) + " is index " + std::to_string(index) + ", but the palette has only " +
               std::to_string(palette_size) + " entries";
      }
      ++counts[index];
    }
  }
  // With this, every logo index is known to be used, and each used index was found inside the
  // palette. As 255 is among them, the palette has 256 entries, so the later checks can look up
  // any index.
  for (int index = 0; index < 256; ++index) {
    if (IsLogoIndex(index) && counts[index] == 0) {
      return "index " + std::to_string(index) +
             " is used by no pixel; the logo uses every index of 1-71, 73-116, 118-218 and 255";
    }
  }
  return {};
}

// Only indices the logo may use are judged; the other palette entries can hold any colour.
std::string CheckColours(const IndexedPicture& picture) {
  for (int index = 0; index < 256; ++index) {
    if (!IsLogoIndex(index)) {
      continue;
    }
    const PaletteEntry entry = DacColour(picture, index);
    if (entry.red > kMaxComponent || entry.green > kMaxComponent || entry.blue > kMaxComponent) {
      return "index " + std::to_string(index) + " is " + Colour(entry) +
             " (6-bit), but components may be 0-" + std::to_string(kMaxComponent);
    }
  }
  return {};
}

std::string CheckBackground(const IndexedPicture& picture, const std::array<int, 256>& counts) {
  const PaletteEntry background = DacColour(picture, kBackgroundIndex);
  if (background.red != 0 || background.green != 0 || background.blue != 0) {
    return "index 255 is " + Colour(background) + ", but the background must be (0, 0, 0)";
  }
  if (counts[kBackgroundIndex] != kBackgroundCount) {
    return "index 255 covers " + std::to_string(counts[kBackgroundIndex]) +
           " pixels, but the background covers exactly " + std::to_string(kBackgroundCount);
  }
  // A tie fails too: the background has to be more frequent than every other index, not just as
  // frequent.
  for (int index = 0; index < kBackgroundIndex; ++index) {
    if (counts[index] >= kBackgroundCount) {
      return "index " + std::to_string(index) + " covers " + std::to_string(counts[index]) +
             " pixels, but the background 255 must be the most frequent";
    }
  }
  const int right = picture.width - 1;
  const int bottom = picture.height - 1;
  // The first corner names the element type, std::array<int, 2>, and the other three take it over.
  for (const auto& [x, y] : {std::array{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
    const int index = picture.pixels[y * picture.width + x];
    if (index != kBackgroundIndex) {
      return "corner " + Pixel(x, y) + " is index " + std::to_string(index) +
             ", but the corners are background 255";
    }
  }
  return {};
}

// The match has to be exact in 6 bits, but the two low bits of the stored value do not count: any
// stored red from 16 to 19 gives the 4 that index 1 needs.
std::string CheckTellingRows(const IndexedPicture& picture) {
  for (const PaletteEntry& row : kTellingRows) {
    const PaletteEntry entry = DacColour(picture, row.index);
    if (entry.red != row.red || entry.green != row.green || entry.blue != row.blue) {
      return "index " + std::to_string(row.index) + " is " + Colour(entry) +
             ", but the intro needs " + Colour(row);
    }
  }
  return {};
}

}  // namespace

// Accepts 71 + 44 + 101 + 1 = 217 indices, leaving out 0, 72, 117 and 219 to 254. CheckPixels
// spells out the same ranges in its message, so the two have to change together.
bool IsLogoIndex(int index) {
  return (index >= 1 && index <= 71) || (index >= 73 && index <= 116) ||
         (index >= 118 && index <= 218) || index == kBackgroundIndex;
}

// `index` must lie inside the palette; it is not checked here. Dropping two bits turns a stored
// 255 into 63 and a stored 196 into 49.
PaletteEntry DacColour(const IndexedPicture& picture, int index) {
  const Rgb8 stored = picture.palette[index];
  return {static_cast<uint8_t>(index), static_cast<uint8_t>(stored.red >> 2),
          static_cast<uint8_t>(stored.green >> 2), static_cast<uint8_t>(stored.blue >> 2)};
}

std::string CheckLogo(const IndexedPicture& picture) {
  if (std::string broken = CheckFormat(picture); !broken.empty()) {
    return broken;
  }
  std::array<int, 256> counts{};
  if (std::string broken = CheckPixels(picture, counts); !broken.empty()) {
    return broken;
  }
  if (std::string broken = CheckColours(picture); !broken.empty()) {
    return broken;
  }
  if (std::string broken = CheckBackground(picture, counts); !broken.empty()) {
    return broken;
  }
  return CheckTellingRows(picture);
}

// Gives the 217 logo colours in rising index order, each carrying its own index because the gaps
// are left out. The picture should have passed CheckLogo, which proves that the palette reaches
// 255.
std::vector<PaletteEntry> LogoPaletteOf(const IndexedPicture& picture) {
  std::vector<PaletteEntry> entries;
  for (int index = 1; index < 256; ++index) {
    if (IsLogoIndex(index)) {
      entries.push_back(DacColour(picture, index));
    }
  }
  return entries;
}
