/*
 * Runs the game binary as a child process on a private X display and drives it from outside: keys
 * go in through xdotool, and pictures come back by capturing the window. StartDisplay has to come
 * first, because the other steps use its display and X client; StartGame then stores the window id
 * that Type, Shows and CloseGame work on. A failed ASSERT only returns from the method it stands
 * in, so callers wrap the starting methods in ASSERT_NO_FATAL_FAILURE to stop there too.
 */
#include "tests/window/desktop_session.h"

#include <thread>

namespace snirkel::testing {

using namespace std::chrono_literals;

void DesktopSession::StartDisplay(int width, int height, bool windowManager) {
  std::string error;
  display_ = std::make_unique<VirtualDisplay>(temp_.File("xvfb.log"), error, width, height);
  ASSERT_FALSE(display_->Name().empty()) << error;
  x_ = std::make_unique<XClient>(display_->Name());
  ASSERT_TRUE(x_->Connected()) << "cannot connect to " << display_->Name();
  if (!windowManager) return;
  // evilwm wants a font by name; the server's built-in one will do.
  windowManager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/evilwm", "-fn", "fixed"},
      EnvironmentChanges{{"DISPLAY", display_->Name()}}, temp_.File("wm.log"));
  ASSERT_TRUE(x_->WaitForWindowManager(kPatience)) << ReadFile(temp_.File("wm.log"));
}

void DesktopSession::StartGame(const EnvironmentChanges& extra) {
  EnvironmentChanges environment{{"DISPLAY", display_->Name()},
                                 {"XDG_STATE_HOME", temp_.File("state")},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"SDL_VIDEODRIVER", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt}};
  // Applied last, so a caller's entry replaces a default of the same name, as GameWindow does with
  // XDG_STATE_HOME.
  for (const auto& [name, value] : extra) environment[name] = value;
  // Counted before GameLog() is called, which builds the name from it: the first game logs to
  // game1.log, the second to game2.log.
  ++games_;
  game_ = std::make_unique<ChildProcess>(std::vector<std::string>{SNIRKEL_BINARY}, environment,
                                         GameLog());
  ASSERT_TRUE(game_->Started());
  std::optional<WindowId> window = x_->WaitForWindow("Snirkel", kPatience);
  ASSERT_TRUE(window) << "no window came up; the program said:\n" << ReadFile(GameLog());
  window_ = *window;
}

std::optional<int> DesktopSession::CloseGame() {
  x_->RequestClose(window_);
  return game_->WaitExit(kPatience);
}

void DesktopSession::Type(const std::vector<std::string>& keys) {
  std::vector<std::string> command = {"/usr/bin/xdotool", "key", "--window",
                                      std::to_string(window_)};
  command.insert(command.end(), keys.begin(), keys.end());
  // EXPECT and not ASSERT: a failed xdotool marks the test as failed, but the caller goes on.
  EXPECT_EQ(
      RunToEnd(command, {{"DISPLAY", display_->Name()}}, temp_.File("xdotool.log"), kPatience), 0)
      << ReadFile(temp_.File("xdotool.log"));
}

::testing::AssertionResult DesktopSession::Shows(const Screen& expected, Placement at) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  std::string differences = "the window could not be read";
  do {
    // A failed capture leaves the text of the last readable one in place, so a timeout reports the
    // latest known differences.
    if (std::optional<Picture> shown = x_->Capture(window_)) {
      differences = Differences(expected, *shown, at);
      if (differences.empty()) return ::testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < end);
  return ::testing::AssertionFailure() << differences;
}

void DesktopSession::StartPlaying(const std::string& arrow) {
  ASSERT_TRUE(Shows(TitleScreen()));
  // Each screen takes its key only once it is drawn; the checkpoint file says play began.
  for (const char* key : {"Return", "5", "Return"}) {
    Type({key});
    std::this_thread::sleep_for(200ms);
  }
  Type({arrow});
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (ReadFile(CheckpointFile()).empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  // The loop ends on a checkpoint or on the timeout, so the file is read once more to tell which.
  ASSERT_FALSE(ReadFile(CheckpointFile()).empty()) << "the snake never stepped";
}

}  // namespace snirkel::testing
