#include "web_host/dom_keys.h"

#include <cctype>
#include <cstdint>

namespace web {
namespace {

bool TypesDigit(std::string_view key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

// Caps Lock is on when a letter key types the other case than shift asks for.
bool CapsLockOn(const DomKeyDown& event) {
  if (event.key.size() != 1) return false;
  const unsigned char typed = static_cast<unsigned char>(event.key[0]);
  if (!std::isalpha(typed)) return false;
  return (std::isupper(typed) != 0) != event.shift;
}

// The Pause key by its place; when the event names no place (a driver or a
// remote keyboard that synthesizes the key), by what it is: "Pause", or
// "Cancel" as Ctrl+Pause reports itself on some systems.
bool IsPauseKey(const DomKeyDown& event) {
  if (!event.code.empty()) return event.code == "Pause";
  return event.key == "Pause" || event.key == "Cancel";
}

}  // namespace

std::optional<host_common::MappedKey> MapDomCode(std::string_view code, std::string_view key) {
  const std::optional<std::uint16_t> usage = host_common::UsageOfDomCode(code);
  if (!usage) return std::nullopt;
  return host_common::MapUsage(*usage, TypesDigit(key));
}

PageKeyAction DecideKeyDown(const DomKeyDown& event) {
  const bool enter = event.code == "Enter" || event.code == "NumpadEnter";
  // The hotkey and the break key act once per press; their repeats are swallowed too.
  if (event.alt && !event.ctrl && enter) {
    return {event.repeat ? PageKeyAction::Kind::kNone : PageKeyAction::Kind::kToggleFullscreen, {}};
  }
  if (event.ctrl && IsPauseKey(event)) {
    return {event.repeat ? PageKeyAction::Kind::kNone : PageKeyAction::Kind::kBreak, {}};
  }

  const auto mapped = MapDomCode(event.code, event.key);
  if (!mapped) return {};
  const auto key = host_common::PressMapped(
      *mapped, pc::Modifiers{event.shift, event.ctrl, event.alt}, CapsLockOn(event));
  if (!key) return {};
  return {PageKeyAction::Kind::kPress, *key};
}

}  // namespace web
