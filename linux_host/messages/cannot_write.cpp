/*
 * Builds the message without a program name or newline, which callers add.
 */
#include "linux_host/messages/cannot_write.h"

#include "linux_host/messages/quoted.h"

namespace host {

std::string CannotWrite(std::string_view path, std::string_view reason) {
  return "cannot write " + Quoted(path) + ": " + std::string(reason);
}

}  // namespace host
