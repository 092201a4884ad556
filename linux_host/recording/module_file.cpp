/*
 * Checks a shared object by reading it as plain bytes, and picks the text of one ELF note out of
 * it. ReadModuleNote owns the descriptor and lends it to ReadOpened, which takes the file's size
 * once and passes it to ReadAt, so that offsets found in the file are tested against that size
 * before use. The header is compared with the one OwnHeader reads from the running program; then
 * the program headers are walked and FindNote searches the note segments.
 */
#include "linux_host/recording/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The headers are read as the 64-bit ELF of the program's own build.
static_assert(sizeof(void*) == 8, "module_file.cpp reads 64-bit ELF files only");

namespace host {
namespace {

// The file's bytes from `offset`, or nothing when they reach past its end.
std::optional<std::vector<char>> ReadAt(int fd, std::uint64_t size, std::uint64_t offset,
                                        std::uint64_t length) {
  std::uint64_t end = 0;
  // Wrap-around is tested apart from the size: offset 2^64 - 8 with length 64 would wrap to 56 and
  // pass a plain comparison. The test also keeps the buffer below no larger than the file.
  if (__builtin_add_overflow(offset, length, &end) || end > size) return std::nullopt;
  std::vector<char> bytes(length);
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t count =
        pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 is the end of the file, as when it shrank after its size was taken; without
    // this the loop would not end.
    if (count <= 0) return std::nullopt;
    done += static_cast<std::uint64_t>(count);
  }
  return bytes;
}

// This program's own ELF header, whose class, byte order and machine a module
// must share.
std::optional<Elf64_Ehdr> OwnHeader() {
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Elf64_Ehdr header{};
  const bool read_whole = pread(fd, &header, sizeof header, 0) == sizeof header;
  close(fd);
  if (!read_whole) return std::nullopt;
  return header;
}

// The text of the note `name` of `type` among the notes in `bytes`; "" when none.
std::string FindNote(const std::vector<char>& bytes, const char* name, unsigned type) {
  const std::size_t name_size = std::strlen(name) + 1;
  const auto aligned = [](std::uint64_t n) { return (n + 3) / 4 * 4; };
  std::uint64_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= bytes.size()) {
    Elf64_Nhdr note{};
    std::memcpy(&note, bytes.data() + at, sizeof note);
    const std::uint64_t name_at = at + sizeof note;
    const std::uint64_t desc_at = name_at + aligned(note.n_namesz);
    const std::uint64_t next = desc_at + aligned(note.n_descsz);
    // Both lengths are 32-bit fields padded to 4 bytes (5 becomes 8, 8 stays 8) and summed in 64
    // bits, so the sum cannot wrap. Past this test the name and descriptor lie inside the buffer.
    if (next > bytes.size()) break;
    if (note.n_type == type && note.n_namesz == name_size &&
        std::memcmp(bytes.data() + name_at, name, name_size) == 0) {
      const char* desc = bytes.data() + desc_at;
      return std::string(desc, strnlen(desc, note.n_descsz));
    }
    at = next;
  }
  return "";
}

std::variant<std::string, ModuleProblem> ReadOpened(int fd, const std::string& path,
                                                    const char* note_name, unsigned note_type) {
  struct stat status {};
  if (fstat(fd, &status) != 0)
    return ModuleProblem{path + " cannot be read: " + std::strerror(errno)};
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const ModuleProblem foreign{path + " is not a shared object for this machine"};
  const std::optional<std::vector<char>> header_bytes = ReadAt(fd, size, 0, sizeof(Elf64_Ehdr));
  if (!header_bytes) return foreign;
  Elf64_Ehdr header{};
  std::memcpy(&header, header_bytes->data(), sizeof header);
  const std::optional<Elf64_Ehdr> own = OwnHeader();
  // The test of own comes before its fields are used. The last test, on the entry size, is what
  // lets the table below be read as an array of Elf64_Phdr.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || !own ||
      header.e_ident[EI_CLASS] != own->e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != own->e_ident[EI_DATA] || header.e_machine != own->e_machine ||
      header.e_type != ET_DYN || header.e_phentsize != sizeof(Elf64_Phdr)) {
    return foreign;
  }
  const ModuleProblem cut_short{path + " is damaged: its " + std::to_string(size) +
                                " bytes end before the parts it loads do"};
  const std::optional<std::vector<char>> table =
      ReadAt(fd, size, header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr));
  if (!table) return cut_short;
  std::string text;
  // The walk goes on after the note is found, as later segments must still be checked against the
  // file's end.
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    std::memcpy(&segment, table->data() + i * sizeof segment, sizeof segment);
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC && segment.p_type != PT_NOTE) {
      continue;
    }
    std::uint64_t end = 0;
    // The size in the file counts, not the size in memory: 8192 bytes from offset 4096 end at
    // 12288, so a file of 12000 bytes is refused.
    if (__builtin_add_overflow(segment.p_offset, segment.p_filesz, &end) || end > size) {
      return cut_short;
    }
    if (segment.p_type == PT_NOTE && text.empty()) {
      const std::optional<std::vector<char>> notes =
          ReadAt(fd, size, segment.p_offset, segment.p_filesz);
      if (!notes) return cut_short;
      text = FindNote(*notes, note_name, note_type);
    }
  }
  return text;
}

}  // namespace

std::variant<std::string, ModuleProblem> ReadModuleNote(const std::string& path,
                                                        const char* note_name, unsigned note_type) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ModuleProblem{path + " cannot be read: " + std::strerror(errno)};
  std::variant<std::string, ModuleProblem> result = ReadOpened(fd, path, note_name, note_type);
  close(fd);
  return result;
}

}  // namespace host
