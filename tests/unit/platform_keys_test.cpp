// The keys the window keeps for itself, and only those.
#include <gtest/gtest.h>

#include "host/desktop/key_map.h"

namespace snirkel {
namespace {

TEST(PlatformKeys, FullscreenAndScreenshotKeysAndNothingElse) {
  struct Row {
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    PlatformKey platform;
  };
  const Row rows[] = {
      {"F11", SDLK_F11, KMOD_NONE, PlatformKey::kToggleFullscreen},
      {"F11 with Num Lock", SDLK_F11, KMOD_NUM, PlatformKey::kToggleFullscreen},
      {"left Alt+Enter", SDLK_RETURN, KMOD_LALT, PlatformKey::kToggleFullscreen},
      {"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, PlatformKey::kToggleFullscreen},
      {"F12", SDLK_F12, KMOD_NONE, PlatformKey::kScreenshot},
      {"Enter is the game's", SDLK_RETURN, KMOD_NONE, PlatformKey::kNone},
      {"AltGr+Enter is the game's", SDLK_RETURN, KMOD_RALT | KMOD_MODE, PlatformKey::kNone},
      {"Ctrl+Enter is the game's", SDLK_RETURN, KMOD_LCTRL, PlatformKey::kNone},
      {"F10 is the game's", SDLK_F10, KMOD_NONE, PlatformKey::kNone},
      {"Alt+a is the game's", SDLK_a, KMOD_LALT, PlatformKey::kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PlatformKeyFor(row.key, row.modifiers), row.platform) << row.what;
  }
}

}  // namespace
}  // namespace snirkel
