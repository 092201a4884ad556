// A text the user gave, as a message names it.
#pragma once

#include <string>
#include <string_view>

namespace host {

// In quotes, with control characters written as \xNN so that a message that
// names the text stays one line.
std::string Quoted(std::string_view text);

}  // namespace host
