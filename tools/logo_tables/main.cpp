// logo_tables PICTURE.png OUTPUT.cpp: checks the logo picture against its rules
// and writes the LogoPicture and LogoPalette tables. On a broken rule it prints
// one line naming it and exits with status 1, writing nothing.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/logo_tables/logo_rules.h"
#include "tools/logo_tables/png_reader.h"
#include "tools/logo_tables/tables_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: logo_tables PICTURE.png OUTPUT.cpp\n");
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::remove(output.c_str());
  const PngReadResult read = ReadIndexedPng(input);
  std::string broken = read.error;
  if (broken.empty()) {
    broken = CheckLogo(read.picture);
  }
  if (!broken.empty()) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), broken.c_str());
    return 1;
  }
  std::ofstream file(output, std::ios::binary);
  file << LogoTablesSource(read.picture, input);
  file.close();
  if (!file) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
