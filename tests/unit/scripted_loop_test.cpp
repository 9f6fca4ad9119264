// The test machine on the host loop: keys scripted at exact passes are taken at the pass
// after, exactly as keys pushed by hand between passes run one by one; and the loop sleeps
// once a step in play and not at all while the game waits on a key.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

// Title, speed 3 (a step every 5001 passes), level screen, Down; Right a while later and Up
// in the very pass before a step; then the snake runs off the right edge, which ends the
// program.
const std::multimap<std::uint64_t, KeyText> kScript = {
    {1000, keys::kEnter},
    {2000, keys::Char('x')},
    {3000, keys::Char('3')},
    {9000, keys::kEnter},
    {12000, keys::kDown},
    {40000, keys::kRight},
    {40001, keys::kUp},  // dropped: one turn a step
    {12000 + 1 + 5001 * 9 - 1, keys::kLeft},
};

TEST(ScriptedLoop, TakesKeysAtTheirPassesAsOneByOneDoes) {
  GameFixture byHand;
  auto script = kScript.begin();
  do {
    while (script != kScript.end() && script->first == byHand.game.console().Passes()) {
      byHand.game.Press((script++)->second);
    }
    ASSERT_LT(byHand.game.console().Passes(), 10'000'000u) << "still running";
  } while (byHand.game.session.RunNextRoutine());
  ASSERT_EQ(script, kScript.end());

  GameFixture looped;
  for (const auto& [pass, key] : kScript) looped.game.script.KeyAt(pass, key);
  EXPECT_EQ(looped.game.RunScript(), HostLoop::Result::kEnded);
  EXPECT_EQ(looped.game.console().Passes(), byHand.game.console().Passes());
  EXPECT_EQ(looped.CheckpointBytes(), byHand.CheckpointBytes());
  EXPECT_EQ(Differences(byHand.screen(), looped.screen()), "");
  // Steps of 5001 passes from the first move at pass 12001: a wake-up each, one a key.
  const std::uint64_t steps = (looped.game.console().Passes() - 12001) / 5001;
  EXPECT_LE(looped.game.script.Waits(), steps + kScript.size() + 2);
}

TEST(ScriptedLoop, AnEndAtAPassEndsTheProgramThere) {
  GameFixture f;
  f.game.script.KeyAt(10, keys::kEnter);
  f.game.script.EndAt(500, 130);
  EXPECT_EQ(f.game.RunScript(), HostLoop::Result::kEnded);
  EXPECT_EQ(f.game.console().Passes(), 500u);
  EXPECT_EQ(f.game.session.ExitCode(), 130);
}

}  // namespace
}  // namespace snirkel::testing
