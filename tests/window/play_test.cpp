// A game played in the real window as a player plays it: speed 5, level 1, the first move,
// a turn, the checkpoint file on the mapped drive, and the game over in the top margin.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/saved_fields.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

constexpr int kGreen = 2;
constexpr int kUpMarker = 5;

using PlayWindow = WindowTest;

int ColourAt(const Picture& picture, Cell cell) {
  return picture.colours[static_cast<std::size_t>(cell.y * picture.width + cell.x)];
}

// The food's pixel from its index, as the game maps it: 31 and up fold back onto 220 and up.
int FoodPixel(int index) {
  return index <= 30 ? 11 * index : 11 * (index - 11);
}

TEST_F(PlayWindow, FirstMoveTurnCheckpointAndGameOverInTheTopMargin) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  // Right along row 22, then up through row 11 into the margin.
  Playing playing;
  ASSERT_NO_FATAL_FAILURE(PlayFirstStep(
      "Right", [](Cell f) { return f.y == 11 || (f.y == 22 && f.x >= 22); }, playing));
  const Cell food = playing.food;
  EXPECT_TRUE(food.x >= 11 && food.x <= 330 && food.y >= 11 && food.y <= 330)
      << food.x << ", " << food.y;

  // Written before the step's move: the head is where the last step left it.
  const GameState& first = playing.checkpoint;
  EXPECT_EQ(Saved(first),
            std::make_tuple(first.foodCol, first.foodRow, food.y, food.x, first.headX - 11, 22,
                            std::string("Right"), std::string("Right"), first.headX, 22, 0, 0, 0,
                            20, 1, 20000));
  EXPECT_TRUE(first.headX % 11 == 0 && first.headX >= 33 && first.headX <= 616) << first.headX;
  EXPECT_EQ(FoodPixel(first.foodCol), food.x);
  EXPECT_EQ(FoodPixel(first.foodRow), food.y);

  Type({"Up"});
  // The marker lands on the head's cell and stays there as the head steps up from it; the
  // first picture lasts until the next step, the second a whole step.
  int turnedAt = 0;
  EXPECT_TRUE(Sees(
      [&](const Picture& picture) -> std::string {
        for (Cell head{44, 22}; head.x <= 616; head.x += 11) {
          if (ColourAt(picture, head) != kUpMarker) continue;
          const Picture turned =
              Playfield({{Ahead(head, "Left"), kGreen}, {head, kUpMarker}}, food, true);
          const Picture stepped =
              Playfield({{head, kUpMarker}, {Ahead(head, "Up"), kGreen}}, food, true);
          const std::string wrong = Differences(turned, picture, at_);
          if (!wrong.empty() && !Differences(stepped, picture, at_).empty()) return wrong;
          turnedAt = head.x;
          return "";
        }
        return "no Up marker on row 22";
      },
      kPatience, Hold::kGameStill))
      << "the turn";

  EXPECT_TRUE(Shows(Golden("game-over")));
  // The dying step wrote its checkpoint before it moved: the head still on row 11.
  const std::optional<GameState> last = AwaitCheckpoint();
  ASSERT_TRUE(last);
  EXPECT_EQ(Saved(*last), std::make_tuple(first.foodCol, first.foodRow, food.y, food.x, turnedAt,
                                          22, std::string("Right"), std::string("Up"), turnedAt, 11,
                                          0, 0, 0, 20, 1, 20000));

  // Said before the end, where a sanitizer build has its own say.
  EXPECT_EQ(ReadFile(GameLog()), "") << "the game said something";
  Type({"Return"});
  EXPECT_EQ(game_->WaitExit(kPatience), 0);
  EXPECT_FALSE(game_->EndedBySignal());
}

}  // namespace
}  // namespace snirkel::testing
