/*
 * Sorts a key press into a host action, a break or a PC key. DecideKeyDown tests the special
 * combinations first, since the mapping could otherwise take them as ordinary keys. What is left
 * goes through MapScancode and then PressMapped; either can come back empty, which yields kNone.
 */
#include "linux_host/window/sdl_keys.h"

namespace host {

// SDL numbers its scancodes by the USB HID usages of the places.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_0 == 0x27 && SDL_SCANCODE_F12 == 0x45 &&
              SDL_SCANCODE_NONUSHASH == 0x32 && SDL_SCANCODE_UP == 0x52 &&
              SDL_SCANCODE_KP_DIVIDE == 0x54 && SDL_SCANCODE_KP_PERIOD == 0x63);

std::optional<host_common::MappedKey> MapScancode(SDL_Scancode scancode, bool num_lock) {
  return host_common::MapUsage(static_cast<std::uint16_t>(scancode), num_lock);
}

KeyAction DecideKeyDown(SDL_Scancode scancode, SDL_Keymod modifiers, bool repeat) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;

  // Hotkeys and the break key act once per press; their repeats are swallowed too.
  if (alt && !ctrl && enter) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kToggleFullscreen, {}};
  }
  // Alt must be up: Ctrl+Alt+F5 falls through to the mapping below like an ordinary key.
  if (ctrl && !alt && scancode == SDL_SCANCODE_F5) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kScreenshot, {}};
  }
  if (ctrl && !alt && scancode == SDL_SCANCODE_F7) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kRecord, {}};
  }
  // Alt is not looked at here, so Ctrl+Alt+Pause is a break as well.
  if (ctrl && scancode == SDL_SCANCODE_PAUSE) {
    return {repeat ? KeyAction::Kind::kNone : KeyAction::Kind::kBreak, {}};
  }

  // `repeat` is not tested from here on, so a held key presses again each time.
  const auto mapped = MapScancode(scancode, (modifiers & KMOD_NUM) != 0);
  if (!mapped) return {};
  const auto key = host_common::PressMapped(*mapped, pc::Modifiers{shift, ctrl, alt},
                                            (modifiers & KMOD_CAPS) != 0);
  if (!key) return {};
  return {KeyAction::Kind::kPress, *key};
}

}  // namespace host
