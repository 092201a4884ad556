// The one wording of a file that could not be made or written, whichever
// writes it: a recording, a frame, a still, a screenshot.
#pragma once

#include <string>
#include <string_view>

namespace host {

// "cannot write "PATH": REASON", the path quoted as messages quote it.
std::string CannotWrite(std::string_view path, std::string_view reason);

}  // namespace host
