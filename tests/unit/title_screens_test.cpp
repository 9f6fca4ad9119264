/*
 * Walks the title, the speed menu and the two end screens, comparing each picture with a stored
 * one and checking which keys lead on. Keys are queued with Press and taken as the session runs.
 * RunTo stops when the wanted routine is next, or returns false at its limit, which is how the
 * tests show that a wrong key changes nothing.
 */
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

TEST(TitleScreens, TitleIsExactAndOnlyEnterLeadsOn) {
  GameFixture f;
  ASSERT_TRUE(f.RunTo(Routine::WaitTitleEnter));
  EXPECT_EQ(Differences(Golden("title"), f.screen()), "");
  for (KeyText key : {keys::Char('a'), keys::Char('5'), keys::kEscape, keys::kUp, keys::kRight,
                      keys::Char(' '), keys::Function(1)}) {
    f.game.Press(key);
  }
  // All seven keys are queued before this runs. The empty queue afterwards shows that the wait
  // took and dropped each one instead of stalling on the first.
  EXPECT_FALSE(f.RunTo(Routine::ChooseSpeed, 100'000));
  EXPECT_EQ(f.game.console().keys.Count(), 0);
  f.game.Press(keys::kEnter);
  ASSERT_TRUE(f.RunTo(Routine::WaitSpeedKey, 10));
  EXPECT_EQ(Differences(Golden("menu"), f.screen()), "");
}

TEST(TitleScreens, SpeedMenuTakesOnlyTheFiveDigits) {
  struct Case {
    char key;
    std::int32_t speedDelay;
  };
  // Digit 1 is the fastest, with a step in every pass; digit 5 waits longest, with a step every
  // 20001 passes.
  for (const Case c : {Case{'1', 0}, {'2', 100}, {'3', 5000}, {'4', 10000}, {'5', 20000}}) {
    SCOPED_TRACE(c.key);
    GameFixture f;
    f.game.Press(keys::kEnter);
    ASSERT_TRUE(f.RunTo(Routine::WaitSpeedKey));
    // The last of these carries the code of '1' as an extended key, so matching on that byte alone
    // would wrongly start a level.
    for (KeyText ignored : {keys::Char('0'), keys::Char('6'), keys::kEnter, keys::Char('x'),
                            keys::kDown, KeyText::Extended(static_cast<std::uint8_t>('1'))}) {
      f.game.Press(ignored);
    }
    EXPECT_FALSE(f.RunTo(Routine::StartLevel, 1000));
    EXPECT_EQ(Differences(Golden("menu"), f.screen()), "");
    f.game.Press(keys::Char(c.key));
    ASSERT_TRUE(f.RunTo(Routine::StartLevel, 10));
    EXPECT_EQ(f.g().speedDelay, c.speedDelay);
    EXPECT_EQ(f.g().level, 1);
    EXPECT_EQ(f.g().foodLeft, 20);
    EXPECT_EQ(f.g().lastKey, keys::Char(c.key));
  }
}

TEST(TitleScreens, EnterTypedAheadEndsTheWaitAtOnce) {
  GameFixture f;
  f.game.Press(keys::kEnter);
  // The limit of one pass proves that the key already waiting is taken the first time the title
  // looks for one.
  ASSERT_TRUE(f.RunTo(Routine::ChooseSpeed, 1));
  EXPECT_EQ(f.game.console().Passes(), 1u);
}

// Both end screens, entered straight from play: ResetAll, one line, Enter, exit code 0.
TEST(TitleScreens, EndScreensShowTheirLineThenEndOnEnter) {
  struct Case {
    Routine entry;
    Picture expected;
    Routine wait;
  };
  const Case cases[] = {
      {Routine::ShowWin, Golden("win"), Routine::WaitWinEnter},
      {Routine::ShowGameOver, Golden("game-over"), Routine::WaitGameOverEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RoutineName(c.entry));
    GameFixture f;
    f.StartPlaying('3');
    // The level screen left the text colour at light blue; the game-over line inherits it.
    ASSERT_EQ(f.screen().TextColour(), 9);
    // Jumps straight to the end screen, so no game has to be won or lost. The single call after it
    // draws the whole picture and leaves the wait for Enter as the next routine.
    f.game.session.routine = c.entry;
    f.game.session.RunNextRoutine();
    EXPECT_EQ(Differences(c.expected, f.screen()), "");
    // Play had set these fields, so their zero and empty values show that the end screen itself
    // cleared the game state.
    const GameState& g = f.g();
    EXPECT_EQ(g.speedDelay, 0);
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.foodLeft, 0);
    EXPECT_EQ(g.headX, 0);
    EXPECT_TRUE(g.heading.empty());
    EXPECT_TRUE(g.lastKey.Empty());
    EXPECT_EQ(g.HeadBlock.width, 0);
    f.game.Press(keys::kEscape);
    f.game.Press(keys::kUp);
    // True means the session is still running after 1000 passes: Escape and Up were not accepted
    // as Enter.
    EXPECT_TRUE(f.game.session.RunPasses(1000)) << "ended without Enter";
    EXPECT_EQ(f.game.routine(), c.wait);
    f.game.Press(keys::kEnter);
    f.game.session.Run();
    EXPECT_TRUE(f.game.session.Ended());
    EXPECT_EQ(f.game.session.ExitCode(), 0);
    // A newly made Screen is all black, so it serves as the expected picture.
    EXPECT_EQ(Differences(Screen{}, f.screen()), "") << "Enter clears the screen";
  }
}

}  // namespace
}  // namespace snirkel::testing
