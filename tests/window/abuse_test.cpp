// The real program under what a desktop does to it: the window closed on every screen, end
// signals, the drive's folder taken away in play, the window resized, minimised or left
// without focus; and the speaker's audio thread under a storm of starts and stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host/desktop/tone_output.h"
#include "machine/music.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

using AbuseWindow = WindowTest;

// How long a disturbance lasts: three steps at speed 5.
constexpr std::chrono::milliseconds kStepsAway{300};

// The error stop's screen closed is still the failure it shows: code 1, as a key gives.
TEST_F(AbuseWindow, ClosingTheWindowOnEveryScreenEndsItsWayAndLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  // The win screen waits for Enter like the game-over screen, and a closed window ends
  // every wait the same way; reaching it here would take a whole game of play.
  const struct {
    const char* screen;
    std::function<void()> reach;
    int exitCode = 0;
  } cases[] = {
      {"title", [&] { ASSERT_TRUE(Shows(Golden("title"))); }},
      {"speed menu",
       [&] {
         Type({"Return"});
         ASSERT_TRUE(Shows(Golden("menu")));
       }},
      {"level screen",
       [&] {
         Type({"Return"});
         ASSERT_TRUE(Shows(Golden("menu")));
         Type({"5"});
         ASSERT_TRUE(Shows(Golden("level-1")));
       }},
      {"play",
       [&] {
         ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
         Type({"Right"});
         ASSERT_TRUE(AwaitCheckpoint());
       }},
      {"game over",
       [&] {
         ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
         Type({"Up"});
         ASSERT_TRUE(Shows(Golden("game-over")));
       }},
      {"error stop",
       [&] {
         ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
         Type({"Down"});
         ASSERT_TRUE(AwaitCheckpoint());
         ASSERT_NO_FATAL_FAILURE(RemoveWindowsFolderBetweenSteps());
         // Under way once it has said so on stderr.
         ASSERT_TRUE(Sees([&](const Picture&) {
           return ReadFile(GameLog()).find("Path not found") == std::string::npos ? "no error stop"
                                                                                  : "";
         }));
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(c.reach());
    EXPECT_EQ(CloseGame(), c.exitCode) << ReadFile(GameLog());
    EXPECT_FALSE(game_->EndedBySignal());
    EXPECT_TRUE(LeftNothingBehind());
  }
}

TEST_F(AbuseWindow, EndSignalsEndCleanlyWithTheirCodeAndGiveTheDisplayBack) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  const struct {
    int signal;
    int exitCode;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    // Waiting on the title for a key, and busy in play.
    for (const bool inPlay : {false, true}) {
      SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + (inPlay ? " in play" : " on the title"));
      ASSERT_NO_FATAL_FAILURE(StartGame());
      if (inPlay) {
        ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
        Type({"Right"});
        ASSERT_TRUE(AwaitCheckpoint());
      } else {
        ASSERT_TRUE(Shows(Golden("title")));
      }
      ASSERT_EQ(kill(game_->Pid(), c.signal), 0);
      EXPECT_EQ(game_->WaitExit(kPatience), c.exitCode) << ReadFile(GameLog());
      EXPECT_FALSE(game_->EndedBySignal()) << "killed, not ended";
      EXPECT_TRUE(LeftNothingBehind());
    }
  }
}

TEST_F(AbuseWindow, WindowsFolderGoneInPlayStopsWithPathNotFoundAndOneKeyEndsIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  // Down column 22.
  Playing playing;
  ASSERT_NO_FATAL_FAILURE(PlayFirstStep(
      "Down", [](Cell f) { return f.x == 22 && f.y >= 22; }, playing));
  ASSERT_NO_FATAL_FAILURE(RemoveWindowsFolderBetweenSteps());

  const std::string line = "Path not found in module SNIRKEL  at address 0D2E:1F42";
  // Printed over the playfield as it stood when the next step began.
  EXPECT_TRUE(Sees(AtSomeStep(
      [&](int steps) { return WithPathNotFound(StraightRun("Down", steps, playing.food)); },
      StepsAt(playing.checkpoint) + 1, at_)));
  EXPECT_EQ(ReadFile(GameLog()), "snirkel: " + line + "\n");

  ASSERT_TRUE(game_->Running()) << "ended before any key";
  EXPECT_EQ(EndErrorStop(), 1);
  EXPECT_FALSE(game_->EndedBySignal());
}

// A desktop with room for a window larger than the screen.
class DisturbedWindow : public WindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 1000, .height = 700})); }
};

TEST_F(DisturbedWindow, ResizedMinimisedOrUnfocusedTheGameGoesOnFromWhereItWas) {
  const struct {
    const char* what;
    std::function<void()> disturb;
    std::function<void()> undo;
    Placement after;
  } cases[] = {
      {"resized", [&] { ResizeWindow(800, 560); }, [] {}, {1, 80, 40}},
      {"minimised",
       [&] {
         minimiser_->Minimise(window_);
         EXPECT_FALSE(x_->Capture(window_)) << "still on the screen";
       },
       [&] { minimiser_->Restore(window_); },
       {}},
      {"unfocused",
       [&] {
         // Focus that only follows the pointer is no focus the program hears of losing.
         x_->Focus(window_);
         x_->Focus(0);
       },
       [&] { x_->Focus(window_); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Right along row 22.
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(PlayFirstStep(
        "Right", [](Cell f) { return f.y == 22 && f.x >= 22; }, playing));
    c.disturb();
    // A window out of sight may play on or stand still; either way it must go on from
    // where it was once back, with the picture that its state says.
    AwaitCheckpoint(
        [&](const GameState& s) { return StepsAt(s) >= StepsAt(playing.checkpoint) + 3; },
        kStepsAway);
    const std::optional<GameState> away = AwaitCheckpoint();
    ASSERT_TRUE(away);
    c.undo();
    at_ = c.after;
    // Held still while each picture is read: a slow build takes longer to read and judge
    // one than the snake takes to run past the steps looked at.
    EXPECT_TRUE(
        Sees(AtSomeStep([&](int steps) { return StraightRun("Right", steps, playing.food); },
                        StepsAt(*away) - 1, at_),
             kPatience, Hold::kGameStill));
    EXPECT_TRUE(AwaitCheckpoint([&](const GameState& s) {
      return StepsAt(s) >= StepsAt(*away) + 2;
    })) << "the game did not go on";
    // Still steered by the keyboard.
    Type({"Down"});
    EXPECT_TRUE(AwaitCheckpoint([](const GameState& s) { return s.heading == "Down"; }));
    EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
  }
}

// Sets variables for this process and puts them back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::string& name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name.c_str())) old_ = old;
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The game thread starts, holds, stops and expects tones while the audio thread renders
// them and the speaker's thread closes the device after short quiet spells and opens it
// again. Run it under the thread sanitizer.
TEST(ToneThread, AsksWhileTheCallbackRendersAndTheDeviceComesAndGoes) {
  TempDir temp;
  const std::string recording = temp.File("tone.raw");
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", recording);
  const Tune tune = MusicPlayer().Play("o1L20C");
  ToneOutput::Timing timing;
  timing.quietNanos = 20'000'000;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ToneOutput tone(timing);
    const auto end = std::chrono::steady_clock::now() + 200ms;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
      tone.Start(tune);
      tone.Hold(true);
      tone.Hold(false);
      tone.Stop();
      if (i % 64 == 0) tone.Expect();
      tone.Start(tune);
      // Now and then a quiet spell, for the device to close under the asks.
      if (i % 512 == 0) std::this_thread::sleep_for(30ms);
      std::this_thread::yield();
    }
    // Once more and left alone: the callback renders it while the speaker ends.
    tone.Start(tune);
    const auto patience = std::chrono::steady_clock::now() + 10s;
    while (!tone.DeviceOpen() && std::chrono::steady_clock::now() < patience) {
      std::this_thread::sleep_for(1ms);
    }
  }
  EXPECT_FALSE(ToneOutput::AudioLeftOpen());
  const std::string bytes = ReadFile(recording);
  EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; }))
      << bytes.size() << " bytes of silence";
}

}  // namespace
}  // namespace snirkel::testing
