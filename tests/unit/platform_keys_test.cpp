// The keys the window keeps for itself, and only those.
#include <gtest/gtest.h>

#include "host/desktop/key_map.h"

namespace snirkel {
namespace {

TEST(WindowKeys, FullscreenAndScreenshotKeysAndNothingElse) {
  struct Row {
    // Printed when the row fails, so the message names the key combination and not just two enum
    // values.
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    WindowKey own;
  };
  // Right Alt with Enter toggles full screen, but right Alt together with KMOD_MODE does not, so
  // looking at the Alt bits alone would fail the AltGr row. Num Lock must make no difference to
  // F11.
  const Row rows[] = {
      {"F11", SDLK_F11, KMOD_NONE, WindowKey::kToggleFullscreen},
      {"F11 with Num Lock", SDLK_F11, KMOD_NUM, WindowKey::kToggleFullscreen},
      {"left Alt+Enter", SDLK_RETURN, KMOD_LALT, WindowKey::kToggleFullscreen},
      {"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, WindowKey::kToggleFullscreen},
      {"F12", SDLK_F12, KMOD_NONE, WindowKey::kScreenshot},
      {"Enter is the game's", SDLK_RETURN, KMOD_NONE, WindowKey::kNone},
      {"AltGr+Enter is the game's", SDLK_RETURN, KMOD_RALT | KMOD_MODE, WindowKey::kNone},
      {"Ctrl+Enter is the game's", SDLK_RETURN, KMOD_LCTRL, WindowKey::kNone},
      {"F10 is the game's", SDLK_F10, KMOD_NONE, WindowKey::kNone},
      {"Alt+a is the game's", SDLK_a, KMOD_LALT, WindowKey::kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WindowKeyFor(row.key, row.modifiers), row.own) << row.what;
  }
}

}  // namespace
}  // namespace snirkel
