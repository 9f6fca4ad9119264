// Fullscreen under a real window manager: borderless on the desktop, the picture at the
// largest whole scale and centred on black, the keys the window's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using Fullscreen = WindowTest;

TEST_F(Fullscreen, F11AndAltEnterToggleItPixelExactAndNeverReachTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 1400, .height = 1000, .windowManager = true}));
  // Remembered at scale 1, so that fullscreen shows a scale of its own.
  std::filesystem::create_directories(StateFolder());
  std::ofstream(StateFolder() + "/window.conf") << "scale=1\nx=0\ny=0\n";
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(Golden("title"), {1, 0, 0}));
  const Placement fullscreen{2, (1400 - 1280) / 2, (1000 - 960) / 2};
  struct Toggle {
    const char* key;
    Placement after;
  };
  // Alt+Enter never arrives as Enter: the title would give way to the menu.
  const Toggle toggles[] = {
      {"F11", fullscreen}, {"F11", {1, 0, 0}}, {"alt+Return", fullscreen}, {"F11", {1, 0, 0}}};
  for (const Toggle& toggle : toggles) {
    Type({toggle.key});
    ASSERT_TRUE(Shows(Golden("title"), toggle.after)) << "after " << toggle.key;
    const std::optional<Geometry> where = x_->Where(window_);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->width, toggle.after.scale == 2 ? 1400 : 640) << "after " << toggle.key;
  }
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

}  // namespace
}  // namespace snirkel::testing
