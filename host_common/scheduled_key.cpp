/*
 * Cuts a WHEN:KEY text at its first colon and parses the time before the key, so a text with both
 * halves wrong is reported for its time.
 */
#include "host_common/scheduled_key.h"

#include <optional>

#include "host_common/key_names.h"
#include "host_common/time_text.h"

namespace host_common {

ParsedScheduledKey ParseScheduledKey(std::string_view text) {
  using Problem = ParsedScheduledKey::Problem;
  ParsedScheduledKey parsed;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    parsed.problem = Problem::kNoColon;
    return parsed;
  }
  // Both parts are views into `text`, so the result must not outlive the caller's string.
  parsed.when_text = text.substr(0, colon);
  parsed.key_text = text.substr(colon + 1);
  const std::optional<pc::When> when = ParseWhen(parsed.when_text);
  if (!when) {
    parsed.problem = Problem::kBadTime;
    return parsed;
  }
  const std::optional<pc::KeyInput> key = ParseKeyName(parsed.key_text);
  if (!key) {
    // ParseKeyName fails alike for a name it does not know and a key without a buffer entry;
    // splitting tells them apart: "ctrl+1" splits, so it is kNothingInBuffer.
    const std::optional<KeyName> split = SplitKeyName(parsed.key_text);
    parsed.problem = !split            ? Problem::kUnknownKey
                     : split->is_break ? Problem::kBreakWithoutCtrl
                                       : Problem::kNothingInBuffer;
    return parsed;
  }
  parsed.input = ScheduledInput{.when = *when, .input = *key};
  return parsed;
}

}  // namespace host_common
