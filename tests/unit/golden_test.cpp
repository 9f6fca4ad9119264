// Every fixed screen of the game, reached the way a game reaches it, against its golden
// picture. `make goldens` rewrites the pictures from these same runs.
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/full_disk.h"
#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

TEST(Golden, TitleAndSpeedMenu) {
  GameFixture f;
  ASSERT_TRUE(f.RunTo(Routine::WaitTitleEnter));
  EXPECT_EQ(CheckGolden("title", f.screen()), "");
  f.game.Press(keys::kEnter);
  ASSERT_TRUE(f.RunTo(Routine::WaitSpeedKey));
  EXPECT_EQ(CheckGolden("menu", f.screen()), "");
}

TEST(Golden, EachLevelScreenThenItsLayoutRightAfterDrawLevelAndAfterEightTheWin) {
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    GameFixture f;
    f.game.Press(keys::kEnter);
    f.game.Press(keys::Char('5'));
    ASSERT_TRUE(f.RunTo(Routine::StartLevel));
    f.g().level = level;
    ASSERT_TRUE(f.RunTo(Routine::WaitLevelEnter));
    EXPECT_EQ(CheckGolden("level-" + std::to_string(level), f.screen()), "");
    f.game.Press(keys::kEnter);
    if (level <= 8) {
      ASSERT_TRUE(f.RunTo(Routine::AwaitFirstKey));
      EXPECT_EQ(CheckGolden("layout-" + std::to_string(level), f.screen()), "");
    } else {
      ASSERT_TRUE(f.RunTo(Routine::WaitWinEnter));
      EXPECT_EQ(CheckGolden("win", f.screen()), "");
    }
  }
}

TEST(Golden, GameOverAfterRunningUpIntoTheMargin) {
  GameFixture f;
  f.StartPlaying('5');
  f.game.Press(keys::kUp);
  ASSERT_TRUE(f.RunTo(Routine::WaitGameOverEnter));
  EXPECT_EQ(CheckGolden("game-over", f.screen()), "");
}

// The error stop's two lines over play, for each fault of the checkpoint file at the first
// step; the window tests lay the path-not-found lines over the playfield they expect, the
// error stop's tests each message's lines over the play it stopped.
TEST(Golden, ErrorStopsAtTheFirstStep) {
  namespace fs = std::filesystem;
  const struct {
    std::string golden;
    // Done to the drive's Windows folder before the game starts.
    std::function<void(const fs::path& windows)> fault;
    // Played on a disk with no room left.
    bool full = false;
  } kCases[] = {
      {"path-not-found", [](const fs::path&) {}},
      {"access-error", [](const fs::path& w) { fs::create_directories(w / "Stack.Dat"); }},
      {"disk-full", [](const fs::path& w) { fs::create_directory(w); }, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.golden);
    TempDir dir;
    c.fault(dir.path() / "Windows");
    HeadlessGame game((dir.path() / "Windows" / "Stack.Dat").string());
    for (KeyText key : {keys::kEnter, keys::Char('5'), keys::kEnter, keys::kDown}) game.Press(key);
    {
      std::optional<FullDisk> full;
      if (c.full && !full.emplace().Available()) continue;
      ASSERT_TRUE(game.session.RunUntil(
          [](const Session& s) { return s.routine == Routine::ErrorPause; }, 1'000'000));
    }
    EXPECT_EQ(CheckGolden(c.golden, game.screen()), "");
  }
}

}  // namespace
}  // namespace snirkel::testing
