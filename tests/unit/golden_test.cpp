// Every fixed screen of the game, reached the way a game reaches it, against its golden
// picture. `make goldens` rewrites the pictures from these same runs.
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <string>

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

// The error stop's two lines over play, when the drive has no Windows folder at the first
// step; the window tests lay these lines over the playfield they expect.
TEST(Golden, PathNotFoundAtTheFirstStep) {
  TempDir dir;
  HeadlessGame game((dir.path() / "Windows" / "Stack.Dat").string());
  for (KeyText key : {keys::kEnter, keys::Char('5'), keys::kEnter, keys::kDown}) game.Press(key);
  ASSERT_TRUE(game.session.RunUntil(
      [](const Session& s) { return s.routine == Routine::ErrorPause; }, 1'000'000));
  EXPECT_EQ(CheckGolden("path-not-found", game.screen()), "");
}

}  // namespace
}  // namespace snirkel::testing
