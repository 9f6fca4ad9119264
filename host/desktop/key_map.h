#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "machine/input.h"

namespace snirkel {

// The key a key press gives by itself: Enter, Escape, Backspace, Tab, Ctrl+letter and the
// extended keys. Empty for keys whose character arrives as text input instead, and for keys
// a PC keyboard gives nothing for.
KeyText KeyFromKeyDown(SDL_Keycode key, Uint16 modifiers);

// Keys the window keeps for itself; the game never sees them.
enum class WindowKey { kNone, kToggleFullscreen, kScreenshot };

// Alt+Enter and F11 toggle fullscreen, F12 takes a screenshot.
WindowKey WindowKeyFor(SDL_Keycode key, Uint16 modifiers);

// The keys typed as text (UTF-8), one per character that code page 437 has.
std::vector<KeyText> KeysFromText(std::string_view utf8);

}  // namespace snirkel
