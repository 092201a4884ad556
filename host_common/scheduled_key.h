// A scheduled key press, `WHEN:KEY` ("2s:space", "f120:ctrl+break"), as the
// hosts take it: the Linux program's --key and the web page's trace program.
#pragma once

#include <string_view>

#include "pc/keys.h"
#include "pc/when.h"

namespace host_common {

struct ScheduledInput {
  pc::When when;
  pc::KeyInput input;
  friend bool operator==(const ScheduledInput&, const ScheduledInput&) = default;
};

struct ParsedScheduledKey {
  enum class Problem {
    kNone,
    kNoColon,           // not WHEN:KEY
    kBadTime,           // `when_text` is no time
    kNothingInBuffer,   // `key_text` names a key, but the PC puts nothing into the buffer for it
    kBreakWithoutCtrl,  // `key_text` names the break key without its ctrl+
    kUnknownKey,        // `key_text` names no key
  } problem = Problem::kNone;
  std::string_view when_text;  // the parts of `text`, when it has a colon
  std::string_view key_text;
  ScheduledInput input;  // when kNone
};

ParsedScheduledKey ParseScheduledKey(std::string_view text);

}  // namespace host_common
