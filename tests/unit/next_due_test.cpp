// When the game says it next needs a pass, from its own state; and idle passes handed over
// in one go leave it exactly as the same passes run one by one.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

constexpr std::uint64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The main loop on a playfield, 100 passes into the game.
void Playing(GameFixture& f, const char* heading, std::int32_t speedDelay, std::int32_t idleCount) {
  f.SetUpPlayfield(1);
  f.PlayFrom(66, 66, heading, speedDelay);
  f.g().idleCount = idleCount;
  f.game.console().CountIdlePasses(100);
}

// The error stop's pause, after an overflow of idleCount.
void ErrorPause(GameFixture& f) {
  Playing(f, "Right", 2147483647, 2147483647);
  f.game.session.RunNextRoutine();
  f.game.session.RunNextRoutine();
  ASSERT_EQ(f.game.routine(), Routine::ErrorPause);
}

TEST(NextDue, FollowsTheGamesState) {
  struct Case {
    const char* name;
    std::function<void(GameFixture&)> setUp;
    Due due;
  };
  const Case cases[] = {
      {"the title before it is drawn", [](GameFixture&) {}, Due::Now()},
      {"the title waits for Enter", [](GameFixture& f) { f.RunTo(Routine::WaitTitleEnter); },
       Due::OnInput()},
      {"a key waits on the title",
       [](GameFixture& f) {
         f.RunTo(Routine::WaitTitleEnter);
         f.game.Press(keys::Char('x'));
       },
       Due::TakesKey()},
      {"the speed menu",
       [](GameFixture& f) {
         f.game.Press(keys::kEnter);
         f.RunTo(Routine::WaitSpeedKey);
       },
       Due::OnInput()},
      {"the level screen",
       [](GameFixture& f) {
         for (KeyText k : {keys::kEnter, keys::Char('5')}) f.game.Press(k);
         f.RunTo(Routine::WaitLevelEnter);
       },
       Due::OnInput()},
      {"the first arrow", [](GameFixture& f) { f.StartPlaying('5'); }, Due::OnInput()},
      // idleCount 0 of 20000: 20000 idle passes, the next one steps.
      {"just after a step", [](GameFixture& f) { Playing(f, "Right", 20000, 0); },
       Due::AtPass(100 + 20001)},
      {"one pass before the step", [](GameFixture& f) { Playing(f, "Down", 20000, 19999); },
       Due::AtPass(100 + 2)},
      {"the next pass steps", [](GameFixture& f) { Playing(f, "Left", 20000, 20000); },
       Due::AtPass(100 + 1)},
      {"idleCount already past speedDelay", [](GameFixture& f) { Playing(f, "Up", 100, 500); },
       Due::AtPass(100 + 1)},
      {"speed 1: every pass steps", [](GameFixture& f) { Playing(f, "Right", 0, 0); },
       Due::AtPass(100 + 1)},
      {"a key waits in play",
       [](GameFixture& f) {
         Playing(f, "Right", 20000, 0);
         f.game.Press(keys::kUp);
       },
       Due::TakesKey()},
      // With no heading no step rule fires; the pass that overflows idleCount stops the game.
      {"no heading", [](GameFixture& f) { Playing(f, "", 20000, 7); },
       Due::AtPass(100 + kInt32Max - 7 + 1)},
      {"idleCount about to overflow",
       [](GameFixture& f) { Playing(f, "Right", 2147483647, 2147483647); }, Due::AtPass(100 + 1)},
      // The overflow stops the game before the pass polls; the pause lasts 20000 passes.
      {"the error stop's pause", ErrorPause, Due::AtPass(100 + 20000)},
      {"the win screen",
       [](GameFixture& f) {
         f.game.session.routine = Routine::ShowWin;
         f.game.session.RunNextRoutine();
       },
       Due::OnInput()},
      {"ended", [](GameFixture& f) { f.game.session.End(0); }, Due::Ended()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture f;
    c.setUp(f);
    EXPECT_EQ(f.game.session.NextDue(), c.due) << RoutineName(f.game.routine());
  }
}

// What a run of passes leaves behind, besides the screen.
struct Left {
  Routine routine;
  std::uint64_t passes;
  std::int32_t idleCount;
  KeyText lastKey;
  std::string heading;
  bool operator==(const Left&) const = default;
};

Left LeftBehind(GameFixture& f) {
  return {f.game.routine(), f.game.console().Passes(), f.g().idleCount, f.g().lastKey,
          f.g().heading};
}

TEST(NextDue, IdlePassesInOneGoLeaveWhatOneByOneLeaves) {
  struct Case {
    const char* name;
    std::function<void(GameFixture&)> setUp;
  };
  const Case cases[] = {
      {"between steps, after a key that did not steer",
       [](GameFixture& f) {
         Playing(f, "Right", 20000, 0);
         f.game.Press(keys::Char('k'));
         f.game.session.RunNextRoutine();
       }},
      {"the speed menu after a key it does not take",
       [](GameFixture& f) {
         f.game.Press(keys::kEnter);
         f.game.Press(keys::Char('9'));
         f.RunTo(Routine::WaitSpeedKey);
         f.game.session.RunNextRoutine();
       }},
      {"the error stop's pause", ErrorPause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture oneByOne;
    GameFixture inOneGo;
    c.setUp(oneByOne);
    c.setUp(inOneGo);
    const Due due = inOneGo.game.session.NextDue();
    ASSERT_NE(due.kind, Due::Kind::kTakesKey);
    // Every idle pass there is, or 30000 while the game waits on input.
    const std::uint64_t idle =
        due.kind == Due::Kind::kAtPass ? due.pass - 1 - inOneGo.game.console().Passes() : 30000;
    ASSERT_GT(idle, 0u);
    for (std::uint64_t i = 0; i < idle; ++i) oneByOne.game.session.RunNextRoutine();
    inOneGo.game.session.RunIdle(idle);
    EXPECT_EQ(LeftBehind(inOneGo), LeftBehind(oneByOne));
    EXPECT_EQ(Differences(oneByOne.screen(), inOneGo.screen()), "");
    // And the pass after them does the same in both.
    oneByOne.game.session.RunNextRoutine();
    inOneGo.game.session.RunNextRoutine();
    EXPECT_EQ(LeftBehind(inOneGo), LeftBehind(oneByOne));
  }
}

}  // namespace
}  // namespace snirkel::testing
