#include "tests/players/autopilot/autopilot.h"

#include <algorithm>

#include "tests/players/autopilot/planner.h"
#include "tests/players/autopilot/snake.h"

namespace snirkel {
namespace {

using autopilot::Cell;
using autopilot::Field;
using autopilot::Heading;
using autopilot::Sight;
using autopilot::View;

using autopilot::colour::kBlack;
using autopilot::colour::kGreen;
using autopilot::colour::kYellow;

// What the speed menu's lines mean in passes per step.
std::uint64_t PassesPerStep(char speedKey) {
  switch (speedKey) {
    case '1':
      return 1;
    case '2':
      return 101;
    case '3':
      return 5001;
    case '4':
      return 10001;
    case '5':
      return 20001;
  }
  return 0;
}

// A screen that should have moved on by now has not: something is stuck.
constexpr int kMostStaleLooks = 1000;
// Far more steps than any way to the food takes, even round a wall and the body.
constexpr int kMostStepsWithoutFood = 3000;

}  // namespace

Autopilot::Autopilot(HeadlessGame& game, char speedKey)
    : game_(game), speedKey_(keys::Char(speedKey)), passesPerStep_(PassesPerStep(speedKey)) {}

AutopilotOutcome Autopilot::Play(std::uint64_t passBudget) {
  outcome_ = {};
  passLimit_ = game_.console().Passes() + passBudget;
  Session& session = game_.session;
  if (passesPerStep_ < 2) Fail("the autopilot plays at speeds 2 to 5 only");
  std::optional<Sight> answered;
  int staleLooks = 0;
  while (!session.Ended() && outcome_.failure.empty()) {
    if (game_.console().Passes() >= passLimit_) {
      Fail("out of passes");
      break;
    }
    const Sight sight = reader_.Look(game_.screen());
    if (sight.view == View::Unknown || (answered && sight == *answered)) {
      // Between screens, or the key just pressed has not been taken yet.
      if (++staleLooks > kMostStaleLooks) {
        Fail(std::string("the screen stays at ") + autopilot::ViewName(sight.view));
        break;
      }
      session.RunNextRoutine();
      continue;
    }
    staleLooks = 0;
    answered = sight;
    switch (sight.view) {
      case View::Title:
        Answer(sight, keys::kEnter);
        break;
      case View::SpeedMenu:
        Answer(sight, speedKey_);
        break;
      case View::LevelScreen:
        outcome_.levelsSeen.push_back(sight.level);
        Answer(sight, keys::kEnter);
        break;
      case View::Win:
        outcome_.won = true;
        Answer(sight, keys::kEnter);
        break;
      case View::GameOver:
        Fail("game over");
        Answer(sight, keys::kEnter);
        break;
      case View::Playfield:
        PlayLevel();
        answered.reset();
        continue;
      case View::Unknown:
        break;
    }
    session.RunNextRoutine();
  }
  if (!outcome_.won) Fail("the program ended before the win screen");
  outcome_.passes = game_.console().Passes();
  if (session.Ended()) outcome_.exitCode = session.ExitCode();
  return outcome_;
}

void Autopilot::Answer(const Sight& sight, KeyText key) {
  if (onScreen) onScreen(sight, game_.screen());
  game_.Press(key);
}

// From the freshly drawn playfield to the next screen. Every reading of the playfield
// falls on the pass after a step, and every key it presses is taken in the pass after
// that, long before the next step.
void Autopilot::PlayLevel() {
  if (Field(game_.screen()).Colour(autopilot::kStartCell) != kGreen) {
    Fail("no head on the start cell");
    return;
  }
  // Right is free from the start cell on every level.
  heading_ = Heading::Right;
  game_.Press(autopilot::KeyOf(heading_));
  game_.session.RunNextRoutine();
  snake_.Start(autopilot::kStartCell, Ahead(autopilot::kStartCell, heading_));
  stepsWithoutFood_ = 0;
  turnAfterEating_ = false;
  if (!RunPasses(1)) return;
  while (autopilot::ShowsPlayfield(game_.screen())) {
    if (const std::optional<KeyText> key = Decide()) game_.Press(*key);
    if (!outcome_.failure.empty()) return;
    if (!RunPasses(passesPerStep_)) return;
    snake_.Step(Ahead(snake_.Head(), heading_), coming_.eats, coming_.tailWaits);
    ++outcome_.steps;
  }
}

std::optional<KeyText> Autopilot::Decide() {
  const Field field(game_.screen());
  const Cell head = snake_.Head();
  const int under = field.Colour(head);
  if (under != kGreen && under != kYellow) {
    Fail("lost the head: its cell shows colour " + std::to_string(under));
    return std::nullopt;
  }
  const std::optional<Cell> food = field.Food();
  if (++stepsWithoutFood_ > kMostStepsWithoutFood) {
    Fail(food ? "the food stays out of reach" : "no food on the screen");
    return std::nullopt;
  }
  // The tail follower stays on food and on black.
  const int underTail = field.Colour(snake_.Tail());
  autopilot::TailWait tailWait = autopilot::TailWait::None;
  if (underTail == kYellow) tailWait = autopilot::TailWait::OnFood;
  if (underTail == kBlack) tailWait = autopilot::TailWait::OnBlack;
  for (const autopilot::Snake::Part& part : snake_.Parts()) {
    if (field.Colour(part.cell) == kBlack && !(part.cell == snake_.Tail())) {
      Fail("lost track of the body at (" + std::to_string(part.cell.x) + "," +
           std::to_string(part.cell.y) + ")");
      return std::nullopt;
    }
  }
  autopilot::Ways ways = autopilot::Ways::Any;
  if (under == kYellow) {
    // Food drawn under the head at the level start: a turn would paint its marker over it.
    ways = autopilot::Ways::StraightOnly;
  } else if (turnAfterEating_) {
    // Food eaten where the tail waited on it: the body now passes this cell twice, and the
    // tail, which erases it the first time, would wait on the black cell for good the
    // second time while the snake grows at every step. A marker here sends the tail on
    // along the newer part of the body; the loop stays behind as cells that never clear.
    ways = autopilot::Ways::TurnOnly;
  }
  turnAfterEating_ = false;
  const auto choice = ChooseHeading(field, snake_, heading_, ways, tailWait);
  // With every cell ahead taken the snake goes on to its end.
  const Heading next = choice.value_or(heading_);
  const Cell ahead = Ahead(head, next);
  coming_.eats = food && ahead == *food;
  coming_.tailWaits = tailWait != autopilot::TailWait::None;
  if (coming_.eats) {
    ++outcome_.foodsEaten;
    stepsWithoutFood_ = 0;
    turnAfterEating_ = *food == snake_.Tail();
  }
  if (next == heading_) return std::nullopt;
  heading_ = next;
  snake_.Turn();
  return autopilot::KeyOf(heading_);
}

bool Autopilot::RunPasses(std::uint64_t passes) {
  const std::uint64_t now = game_.console().Passes();
  if (now >= passLimit_) return false;
  return game_.session.RunPasses(std::min(passes, passLimit_ - now)) &&
         game_.console().Passes() < passLimit_;
}

void Autopilot::Fail(const std::string& why) {
  if (!outcome_.failure.empty()) return;
  outcome_.failure = why + " (" + Where() + ")";
}

std::string Autopilot::Where() const {
  std::string where =
      "level " + std::to_string(outcome_.levelsSeen.empty() ? 0 : outcome_.levelsSeen.back());
  where += ", " + std::to_string(outcome_.foodsEaten) + " foods eaten";
  const Cell head = snake_.Parts().empty() ? autopilot::kStartCell : snake_.Head();
  where += ", head (" + std::to_string(head.x) + "," + std::to_string(head.y) + ") going ";
  where += autopilot::HeadingName(heading_);
  where += ", pass " + std::to_string(game_.console().Passes());
  return where;
}

}  // namespace snirkel
