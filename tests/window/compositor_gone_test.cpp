// The game under Wayland when the compositor dies: on one nested in the test's X server,
// where the game's pictures are read and keys typed as on X.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/fixture/nested_compositor.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

// The lines that are the game's own, not those of libraries it loads.
std::vector<std::string> GameLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("snirkel: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Killed while the game waits for nothing but a key, and while it plays.
class CompositorGone : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CompositorGone, EndsTheGameInOneLineAndKeepsThePlace) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  std::string error;
  NestedCompositor compositor(display_->Name(), temp_.File("wayland"), temp_.File("weston.log"),
                              error, Screen::kWidth, Screen::kHeight);
  ASSERT_FALSE(compositor.Socket().empty()) << error << "\n" << ReadFile(temp_.File("weston.log"));
  const std::optional<WindowId> output =
      x_->WaitForWindow(NestedCompositor::kOutputTitle, kPatience);
  ASSERT_TRUE(output) << ReadFile(temp_.File("weston.log"));
  launch_.environment = compositor.ClientEnvironment();
  launch_.awaitWindow = false;
  // A place from an earlier run on X, whose middle is on the output.
  std::filesystem::create_directories(StateFolder());
  ASSERT_TRUE(std::ofstream(StateFolder() + "/window.conf") << "scale=1\nx=40\ny=30\n");
  ASSERT_NO_FATAL_FAILURE(StartGame());
  window_ = *output;
  if (GetParam()) {
    ASSERT_NO_FATAL_FAILURE(StartPlaying("Down"));
  } else {
    ASSERT_TRUE(Shows(Golden("title"))) << ReadFile(GameLog());
  }
  ASSERT_EQ(::kill(compositor.Pid(), SIGKILL), 0);
  EXPECT_EQ(game_->WaitExit(kPatience), 1);
  EXPECT_EQ(GameLines(ReadFile(GameLog())),
            std::vector<std::string>{
                "snirkel: the display went away (the connection to the Wayland compositor was "
                "lost)"})
      << ReadFile(GameLog());
  // Saved on the way out: the scale, filling the output, and the place remembered, since a
  // Wayland client is never told where its window is.
  EXPECT_EQ(ReadStateFile("window.conf"), "scale=1\nx=40\ny=30\n") << ReadFile(GameLog());
}

INSTANTIATE_TEST_SUITE_P(Game, CompositorGone, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InPlay" : "WaitingForAKey";
                         });

}  // namespace
}  // namespace snirkel::testing
