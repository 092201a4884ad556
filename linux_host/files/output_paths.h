// The files a run will write, compared before it by what they name: the same
// file by device and inode when it exists, else by its path made absolute and
// normal (links resolved as far as the path exists).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct NamedOutput {
  std::string option;   // "--record", "--trace", "--frames"
  std::string path;     // as the user gave it
  bool folder = false;  // --frames DIR: a folder of NNNNNN.png files
};

// The line that names two outputs writing one file (a file in a frames folder
// under a frame's name among them), or nothing. /dev/null takes any number.
std::optional<std::string> FindClash(const std::vector<NamedOutput>& outputs);

// Whether `path` names a file that cannot be written out of order: a pipe, a
// socket, or the terminal of the program's standard input, output or error.
bool CannotSeek(const std::string& path);

}  // namespace host
