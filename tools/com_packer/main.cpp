// com_pack UNPACKER.bin PLAIN.com SYMBOLS OUTPUT.com: packs the plain DOS image
// behind the unpacker, with the logo picture (LogoPicture in SYMBOLS, the
// output of `nm -S` for the linked program) column by column. The written file
// is read back and unpacked by the mirror of the unpacker; unless that gives
// the plain image byte for byte, the output is removed and the exit status is 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/logo_tables.h"
#include "tools/com_packer/packed_com.h"

namespace {

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  if (file.bad()) {
    return std::nullopt;
  }
  return bytes;
}

// The address and size of `name` in `nm -S` output: "ADDRESS SIZE TYPE NAME".
bool FindSymbol(const std::string& path, const std::string& name, std::size_t& address,
                std::size_t& size) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string address_text, size_text, type, symbol;
    if (fields >> address_text >> size_text >> type >> symbol && symbol == name) {
      address = std::stoul(address_text, nullptr, 16);
      size = std::stoul(size_text, nullptr, 16);
      return true;
    }
  }
  return false;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "com_pack: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: com_pack UNPACKER.bin PLAIN.com SYMBOLS OUTPUT.com\n");
    return 2;
  }
  const std::string output = argv[4];
  std::remove(output.c_str());
  const auto unpacker = ReadFile(argv[1]);
  const auto plain = ReadFile(argv[2]);
  if (!unpacker || !plain) {
    return Fail(std::string(unpacker ? argv[2] : argv[1]) + ": cannot be read");
  }
  std::size_t picture_at = 0;
  std::size_t picture_size = 0;
  if (!FindSymbol(argv[3], "LogoPicture", picture_at, picture_size) ||
      picture_size != sizeof LogoPicture || picture_at < com_packer::kLoadAddress) {
    return Fail(std::string(argv[3]) + ": no LogoPicture of " + std::to_string(sizeof LogoPicture) +
                " bytes");
  }
  const com_packer::PackResult packed = com_packer::PackCom(
      *unpacker, {*plain,
                  picture_at - com_packer::kLoadAddress,
                  {static_cast<std::size_t>(kLogoWidth), static_cast<std::size_t>(kLogoHeight)}});
  if (!packed.error.empty()) {
    return Fail(std::string(argv[2]) + ": " + packed.error);
  }
  {
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(packed.com.data()),
               static_cast<std::streamsize>(packed.com.size()));
    file.close();
    if (!file) {
      std::remove(output.c_str());
      return Fail(output + ": cannot be written");
    }
  }
  const auto written = ReadFile(output);
  const auto rebuilt = written ? com_packer::UnpackCom(*written) : std::nullopt;
  if (!rebuilt || *rebuilt != *plain) {
    std::remove(output.c_str());
    return Fail(output + ": does not unpack to " + argv[2]);
  }
  std::printf("%s: %zu bytes (%s: %zu bytes; unpacker %zu bytes)\n", output.c_str(),
              packed.com.size(), argv[2], plain->size(), unpacker->size());
  return 0;
}
