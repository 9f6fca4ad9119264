#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/screen.h"
#include "tests/support/text_screens.h"
#include "tests/support/temp_dir.h"
#include "tests/window/child_process.h"
#include "tests/window/screen_match.h"
#include "tests/window/virtual_display.h"
#include "tests/window/x_client.h"

namespace snirkel::testing {

// The real program on a private display, for what the window does around the game:
// fullscreen, focus, screenshots, the remembered place.
class DesktopSession : public ::testing::Test {
 protected:
  static constexpr std::chrono::milliseconds kPatience{10'000};

  // With `windowManager`, a small EWMH window manager runs on the display too.
  void StartDisplay(int width, int height, bool windowManager = false);
  void StartGame(const EnvironmentChanges& extra = {});
  // Ends the game as a window manager's close button does, and waits for its exit code.
  std::optional<int> CloseGame();
  void Type(const std::vector<std::string>& keys);
  ::testing::AssertionResult Shows(const Screen& expected, Placement at = {});
  // Title, speed 5, level 1, and the first arrow: the snake is on its way.
  void StartPlaying(const std::string& arrow);

  std::string StateFolder() const { return temp_.File("state") + "/snirkel"; }
  std::string CheckpointFile() const { return StateFolder() + "/drive_c/Windows/Stack.Dat"; }
  std::string GameLog() const { return temp_.File("game" + std::to_string(games_) + ".log"); }

  TempDir temp_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<ChildProcess> game_;
  WindowId window_ = 0;
  int games_ = 0;
};

}  // namespace snirkel::testing
