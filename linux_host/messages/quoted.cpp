/*
 * Quotes a text byte by byte, escaping control characters only.
 */
#include "linux_host/messages/quoted.h"

#include <cstdio>

namespace host {

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Unsigned, as a negative char would pass for a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Room for "\x0A" and its terminating zero.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace host
