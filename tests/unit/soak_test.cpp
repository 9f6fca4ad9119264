// A thousand games of random keys at random passes, on every screen: each ends in one of
// the game's own ends or its pass budget, never in a crash, a hang or the error stop, and
// every checkpoint file it writes reads back to the fields it was written from.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "game/checkpoint_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/saved_fields.h"
#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

// Any key a PC keyboard gives, with the keys that lead on a little more often so that
// the games get past the title and the menu.
KeyText RandomKey(std::mt19937& rng) {
  static const KeyText kLeadingOn[] = {keys::kEnter, keys::kUp,       keys::kDown,    keys::kLeft,
                                       keys::kRight, keys::Char('1'), keys::Char('5')};
  static const std::uint8_t kScanCodes[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68,  71,
                                            72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134};
  switch (rng() % 4) {
    case 0:
      return kLeadingOn[rng() % std::size(kLeadingOn)];
    case 1:
      return KeyText::Extended(kScanCodes[rng() % std::size(kScanCodes)]);
    default:
      return KeyText::Ordinary(static_cast<std::uint8_t>(1 + rng() % 255));
  }
}

bool IsStep(Routine r) {
  return r == Routine::StepRight || r == Routine::StepLeft || r == Routine::StepUp ||
         r == Routine::StepDown;
}

struct Outcome {
  bool ended = false;
  std::uint64_t passes = 0;
  int checkpoints = 0;
};

Outcome PlayRandomGame(unsigned seed, const TempDir& dir) {
  constexpr std::uint64_t kPassBudget = 3'000'000;
  std::mt19937 rng(seed);
  const std::string path = dir.File("Stack.Dat");
  HeadlessGame game(path, std::uniform_real_distribution<double>(0, 86400)(rng));
  Session& session = game.session;
  Outcome outcome;
  std::uint64_t nextKeyAt = 1 + rng() % 4000;
  while (game.console().Passes() < kPassBudget) {
    if (game.console().Passes() >= nextKeyAt) {
      game.Press(RandomKey(rng));
      nextKeyAt = game.console().Passes() + 1 + rng() % 4000;
    }
    const Routine next = session.routine;
    // The checkpoint's own read-back hides nothing: read the file again after the step.
    const bool checkpoints =
        IsStep(next) && !(next == Routine::StepRight && game.state().headX > 618);
    const auto before = Saved(game.state());
    if (!session.RunNextRoutine()) {
      outcome.ended = true;
      break;
    }
    EXPECT_NE(session.routine, Routine::StopWithError) << "seed " << seed;
    if (session.routine == Routine::StopWithError) break;
    if (checkpoints) {
      GameState read;
      EXPECT_EQ(ReadCheckpointFields(FileBytes(path), read), nullptr) << "seed " << seed;
      EXPECT_EQ(Saved(read), before) << "seed " << seed;
      ++outcome.checkpoints;
    }
  }
  outcome.passes = game.console().Passes();
  if (outcome.ended) {
    EXPECT_EQ(session.ExitCode(), 0) << "seed " << seed;
  }
  return outcome;
}

// SNIRKEL_SOAK_GAMES and SNIRKEL_SOAK_SEED make a longer or another soak by hand.
int FromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

TEST(Soak, AThousandGamesOfRandomKeys) {
  TempDir dir;
  const int kGames = FromEnvironment("SNIRKEL_SOAK_GAMES", 1000);
  const int firstSeed = FromEnvironment("SNIRKEL_SOAK_SEED", 1);
  int ended = 0;
  long checkpoints = 0;
  std::uint64_t passes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int seed = firstSeed; seed < firstSeed + kGames; ++seed) {
    const Outcome outcome = PlayRandomGame(seed, dir);
    ended += outcome.ended;
    checkpoints += outcome.checkpoints;
    passes += outcome.passes;
    if (HasFailure()) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << kGames << " games (" << ended << " ended by the game, the rest by their budget), "
            << checkpoints << " checkpoints, " << passes << " passes in " << seconds
            << " s: " << kGames / seconds << " games per second\n";
  EXPECT_GT(ended, kGames / 2);
  EXPECT_GT(checkpoints, kGames);
}

}  // namespace
}  // namespace snirkel::testing
