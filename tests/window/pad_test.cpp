// A short game played with game pads alone, through SDL's game controllers on its virtual
// joysticks: the buttons answer the screens, the stick and the d-pad steer, and a pad pulled
// out and another plugged in during play disturb nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

constexpr int kGreen = 2;

class PadWindow : public WindowTest {
 protected:
  // Lines for the probe's pads (tests/probes/pad_probe), which it takes within a few milliseconds.
  void Pad(const std::vector<std::string>& lines) {
    std::ofstream out(commands_, std::ios::app);
    for (const std::string& line : lines) out << line << '\n';
  }
  void Push(const std::string& button) { Pad({"press " + button, "release " + button}); }

  // Waits until the program has been handed `line` (tests/probes/pad_probe's report) `times` times
  // in all: the focus it hears pads with, a pad it found.
  ::testing::AssertionResult Heard(const std::string& line, int times = 1) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const std::string report = ReadFile(report_);
      int heard = 0;
      for (std::size_t at = report.find(line + '\n'); at != std::string::npos;
           at = report.find(line + '\n', at + 1)) {
        ++heard;
      }
      if (heard >= times) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > end) {
        return ::testing::AssertionFailure() << "the program was never handed \"" << line << "\" "
                                             << times << " times; it reported:\n"
                                             << report;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string commands_ = temp_.File("pad-commands");
  std::string report_ = temp_.File("pad-report");
};

TEST_F(PadWindow, AShortGameByPadWithOnePulledOutAndAnotherPluggedIn) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  Pad({"attach"});
  Launch launch;
  launch.command = {SNIRKEL_PAD_PROBE, StateFolder(), commands_, report_};
  ASSERT_NO_FATAL_FAILURE(StartGame(launch));
  // SDL hands on a pad's events only while one of the program's windows has the focus, as
  // the program has it: asked for is not enough.
  x_->Focus(window_);
  ASSERT_TRUE(Heard("focus gained"));
  ASSERT_TRUE(Heard("pad added"));

  ASSERT_TRUE(Shows(Golden("title")));
  Push("b");  // 3: not a key the title takes
  Push("a");
  ASSERT_TRUE(Shows(Golden("menu")));
  Push("rightshoulder");  // 5
  ASSERT_TRUE(Shows(Golden("level-1")));
  Push("start");
  ASSERT_TRUE(Shows(Playfield({{kStartCell, kGreen}}, std::nullopt, false)));

  // The stick pushed right and left there, as a stick stuck at its end is.
  Pad({"axis leftx 32767"});
  ASSERT_TRUE(AwaitCheckpoint([](const GameState& g) { return g.heading == "Right"; }))
      << "the stick's first move";
  Pad({"press dpdown"});
  ASSERT_TRUE(AwaitCheckpoint([](const GameState& g) { return g.heading == "Down"; }))
      << "the d-pad's turn";

  // Pulled out with the d-pad held and the stick right, and a new pad in, which the program
  // finds: no key comes of it, and the snake goes on down.
  Pad({"detach", "attach"});
  ASSERT_TRUE(Heard("pad removed"));
  ASSERT_TRUE(Heard("pad added", 2));
  for (int step = 0; step < 3; ++step) {
    const std::optional<GameState> going = AwaitCheckpoint();
    ASSERT_TRUE(going);
    EXPECT_EQ(going->heading, "Down") << "step " << step << " after the pads changed";
  }
  // The new pad steers.
  Pad({"axis leftx -32767"});
  ASSERT_TRUE(AwaitCheckpoint([](const GameState& g) { return g.heading == "Left"; }))
      << "the new pad's turn; the probe reported:\n"
      << ReadFile(report_);

  // Into the border on the left; A leaves the game-over screen and ends the program.
  ASSERT_TRUE(Shows(Golden("game-over")));
  Push("a");
  ASSERT_TRUE(game_->WaitExit(kPatience) == 0);
  EXPECT_EQ(ReadFile(GameLog()), "") << "the game said something";
}

}  // namespace
}  // namespace snirkel::testing
