/*
 * Turns typed key names into keys and prints the names there are. SplitKeyName checks the
 * modifiers and looks the key up in the key table; ParseKeyName then asks pc::TranslateKey for the
 * buffer entry, so a name can split and still fail to parse. KeyNameList walks the same table.
 */
#include "host_common/key_names.h"

#include <cctype>

#include "host_common/key_table.h"

namespace host_common {
namespace {

// The runs of names that the list gives as first-last.
struct NameRun {
  std::string_view first;
  std::string_view last;
};
// KeyNameList skips rows from first until last, so each run must stand together in the table; a
// last name missing there would swallow every later row.
constexpr NameRun kNameRuns[] = {{"a", "z"}, {"0", "9"}, {"f1", "f12"}};

}  // namespace

std::optional<KeyName> SplitKeyName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = lower;
  KeyName split;
  // Each '+' ends a modifier, in any order: "shift+ctrl+a" leaves "a", while "a+" fails because
  // "a" is no modifier.
  for (std::size_t plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
    const std::string_view modifier = rest.substr(0, plus);
    if (modifier == "shift") {
      split.modifiers.shift = true;
    } else if (modifier == "ctrl") {
      split.modifiers.ctrl = true;
    } else if (modifier == "alt") {
      split.modifiers.alt = true;
    } else {
      return std::nullopt;
    }
    rest.remove_prefix(plus + 1);
  }
  if (rest == "break") {
    split.is_break = true;
    return split;
  }
  const NamedKey* key = KeyNamed(rest);
  if (key == nullptr) return std::nullopt;
  split.key = key->key;
  return split;
}

std::optional<pc::KeyInput> ParseKeyName(std::string_view name) {
  const std::optional<KeyName> split = SplitKeyName(name);
  if (!split) return std::nullopt;
  if (split->is_break) {
    // Plain "break" splits but does not parse; it needs ctrl.
    if (!split->modifiers.ctrl) return std::nullopt;
    return pc::KeyInput{.is_break = true, .key = {}};
  }
  const std::optional<pc::PcKey> entry = pc::TranslateKey(split->key, split->modifiers);
  if (!entry) return std::nullopt;
  return pc::KeyInput{.is_break = false, .key = *entry};
}

std::string KeyNameList() {
  std::string list;
  std::string_view run_last;
  for (const NamedKey& row : NamedKeys()) {
    if (!run_last.empty()) {
      if (row.name == run_last) run_last = {};
      continue;
    }
    if (!list.empty()) list += ", ";
    list += row.name;
    for (const NameRun& run : kNameRuns) {
      if (run.first == row.name) {
        list += "-";
        list += run.last;
        run_last = run.last;
      }
    }
  }
  return list;
}

}  // namespace host_common
