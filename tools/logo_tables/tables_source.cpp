#include "tools/logo_tables/tables_source.h"

#include <string>

#include "tools/logo_tables/logo_rules.h"

namespace {

constexpr int kValuesPerLine = 24;

}  // namespace

std::string LogoTablesSource(const IndexedPicture& picture, const std::string& source_name) {
  std::string out = "// Made from " + source_name + " by tools/logo_tables; do not edit.\n";
  out += "#include \"assets/logo_tables.h\"\n\n";
  out += "const uint8_t LogoPicture[kLogoWidth * kLogoHeight] = {\n";
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    out += (i % kValuesPerLine == 0) ? "    " : " ";
    out += std::to_string(picture.pixels[i]) + ",";
    if (i % kValuesPerLine == kValuesPerLine - 1 || i + 1 == picture.pixels.size()) {
      out += "\n";
    }
  }
  out += "};\n\nconst PaletteEntry LogoPalette[kLogoPaletteSize] = {\n";
  for (const PaletteEntry& entry : LogoPaletteOf(picture)) {
    out += "    {" + std::to_string(entry.index) + ", " + std::to_string(entry.red) + ", " +
           std::to_string(entry.green) + ", " + std::to_string(entry.blue) + "},\n";
  }
  out += "};\n";
  return out;
}
