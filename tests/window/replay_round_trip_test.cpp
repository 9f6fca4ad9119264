// A game played in the real window leaves its replay in the state folder; played again on
// the test machine it ends on the window's last picture, with the same checkpoint file and
// the same exit code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/png_file.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

using ReplayRoundTrip = WindowTest;

std::vector<std::string> Replays(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code failure;
  for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end;
       it.increment(failure)) {
    found.push_back(it->path().string());
  }
  return found;
}

TEST_F(ReplayRoundTrip, AWindowGamePlaysAgainHeadlessAsItWent) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(StartPlaying("Right"));
  // A few steps along row 22, then up into the top margin.
  ASSERT_TRUE(AwaitCheckpoint([](const GameState& s) { return StepsAt(s) >= 2; }));
  Type({"Up"});
  Picture last;
  ASSERT_TRUE(Sees([&](const Picture& picture) {
    last = picture;
    return Differences(Golden("game-over"), picture, at_);
  }));
  // Closed on the game-over screen, so the last picture is one worth comparing.
  const std::optional<int> windowExit = CloseGame();
  ASSERT_TRUE(windowExit);
  const std::string windowCheckpoint = ReadFile(CheckpointFile());
  ASSERT_FALSE(windowCheckpoint.empty());

  const std::vector<std::string> replays = Replays(StateFolder() + "/replays");
  ASSERT_EQ(replays.size(), 1u);
  const std::string picture = temp_.File("last.png");
  const std::string drive = temp_.File("replayed");
  const std::string said = temp_.File("replayed.log");
  const std::optional<int> replayExit =
      RunToEnd({SNIRKEL_BINARY, "--replay", replays[0], "--headless", "--picture", picture,
                "--state-dir", drive},
               {}, said, kPatience);
  EXPECT_EQ(replayExit, windowExit) << ReadFile(said);
  EXPECT_EQ(ReadFile(said).rfind("closed as recorded: exit code 0, ", 0), 0u) << ReadFile(said);
  std::string error;
  const std::optional<PngFile> png = ReadPng(picture, error);
  ASSERT_TRUE(png) << error;
  const Picture replayed{png->width, png->height, {png->pixels.begin(), png->pixels.end()}};
  EXPECT_EQ(Differences(replayed, last, at_), "");
  EXPECT_EQ(ReadFile(drive + "/drive_c/Windows/Stack.Dat"), windowCheckpoint);
}

// A game stopped on an error by its drive (the Windows folder taken away in play) stops so
// again when played back on a drive that is whole: the recorded failure stands in for the
// host's call, with the same picture and exit code.
TEST_F(ReplayRoundTrip, AnErrorStopPlaysAgainAsItWent) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  Playing playing;
  ASSERT_NO_FATAL_FAILURE(PlayFirstStep(
      "Down", [](Cell f) { return f.x == 22 && f.y >= 22; }, playing));
  ASSERT_NO_FATAL_FAILURE(RemoveWindowsFolderBetweenSteps());
  Picture last;
  ASSERT_TRUE(Sees([&](const Picture& picture) {
    for (int steps = StepsAt(playing.checkpoint) + 1; steps < StepsAt(playing.checkpoint) + 16;
         ++steps) {
      if (Differences(WithPathNotFound(StraightRun("Down", steps, playing.food)), picture, at_)
              .empty()) {
        last = picture;
        return std::string();
      }
    }
    return std::string("no error stop");
  }));
  ASSERT_EQ(EndErrorStop(), 1);

  // Games closed before it, their food in the way, left replays of their own; none failed.
  std::vector<std::string> replays = Replays(StateFolder() + "/replays");
  std::erase_if(replays, [](const std::string& r) {
    return ReadFile(r).find("\nfail ") == std::string::npos;
  });
  ASSERT_EQ(replays.size(), 1u) << "replays with a recorded failure";
  const std::string picture = temp_.File("last.png");
  const std::string said = temp_.File("replayed.log");
  const std::optional<int> replayExit =
      RunToEnd({SNIRKEL_BINARY, "--replay", replays[0], "--headless", "--picture", picture}, {},
               said, kPatience);
  EXPECT_EQ(replayExit, 1) << ReadFile(said);
  EXPECT_NE(ReadFile(said).find("snirkel: Path not found in module SNIRKEL  at address 0D2E:1F42\n"
                                "stopped with an error: exit code 1, "),
            std::string::npos)
      << ReadFile(said);
  std::string error;
  const std::optional<PngFile> png = ReadPng(picture, error);
  ASSERT_TRUE(png) << error;
  const Picture replayed{png->width, png->height, {png->pixels.begin(), png->pixels.end()}};
  EXPECT_EQ(Differences(replayed, last, at_), "");
}

// The window plays a replay at its recorded pace; the viewer's keys do not reach the game,
// and Escape stops the playback.
TEST_F(ReplayRoundTrip, TheWindowPlaysAReplayAtItsPaceAndEscapeStopsIt) {
  const std::string replays = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/";
  const std::string drive = temp_.File("watched");
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  const auto began = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(
      StartGame({.command = {SNIRKEL_BINARY, "--replay", replays + "level1-top-margin.replay",
                             "--state-dir", drive}}));
  ASSERT_TRUE(Shows(Golden("title")));
  // Taken by the game, they would send the recorded keys to the wrong screens.
  Type({"Return", "5", "Return", "Right"});
  EXPECT_TRUE(Shows(Golden("game-over")));
  EXPECT_EQ(game_->WaitExit(kPatience), 0);
  // 893234 passes of 5 microseconds: the recorded run took 4.47 s.
  EXPECT_GE(std::chrono::steady_clock::now() - began, 4400ms);
  EXPECT_EQ(ReadFile(drive + "/drive_c/Windows/Stack.Dat"),
            ReadFile(replays + "level1-top-margin.dat"));
  EXPECT_FALSE(std::filesystem::exists(StateFolder())) << "a replay wrote into the state folder";

  // The won game takes eight minutes to watch (its first keys were typed ahead, so it is in
  // play at once): only Escape ends it this soon.
  ASSERT_NO_FATAL_FAILURE(
      StartGame({.command = {SNIRKEL_BINARY, "--replay", replays + "win.replay"}}));
  Type({"Escape"});
  EXPECT_EQ(game_->WaitExit(kPatience), 0);
}

// As a file manager opens one: the replay's path alone, played in the window to its end.
TEST_F(ReplayRoundTrip, AReplaysPathAloneIsWatchedInTheWindow) {
  const std::string replay =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/level1-top-margin.replay";
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  ASSERT_NO_FATAL_FAILURE(StartGame({.command = {SNIRKEL_BINARY, replay}}));
  ASSERT_TRUE(Shows(Golden("title")));
  EXPECT_TRUE(Shows(Golden("game-over")));
  EXPECT_EQ(game_->WaitExit(kPatience), 0) << ReadFile(GameLog());
  EXPECT_FALSE(std::filesystem::exists(StateFolder())) << "a replay wrote into the state folder";
}

}  // namespace
}  // namespace snirkel::testing
