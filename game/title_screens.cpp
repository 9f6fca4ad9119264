#include <array>

#include "game/game.h"
#include "game/speed_menu.h"

namespace snirkel {
namespace {

struct SpeedChoice {
  KeyText key;
  std::int32_t speedDelay;
};

// Faster computers get more passes per step.
constexpr std::array<SpeedChoice, 5> kSpeedTable = {{
    {keys::Char('1'), 0},
    {keys::Char('2'), 100},
    {keys::Char('3'), 5000},
    {keys::Char('4'), 10000},
    {keys::Char('5'), 20000},
}};

// The heading on row 1, then the choices of the speed table in order, one per row.
constexpr const char* kMenuLines[] = {
    "V\x84lj Din Dators Hastighet:", "1. 486", "2. 166Mhz", "3. 500Mhz", "4. 1000Mhz", "5. 2000Mhz",
};
constexpr int kMenuRow = 1;
constexpr int kFirstChoiceRow = kMenuRow + 1;

}  // namespace

Routine Game::ShowTitle() {
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  s.SetTextColour(colour::kYellow);
  s.MoveTextCursor(14, 25);
  s.PrintText("Snirkel Av Trulsmark");
  return Routine::WaitTitleEnter;
}

// The keyboard buffer is not emptied first: an Enter typed ahead ends the wait at once.
Routine Game::WaitTitleEnter() {
  return con_.PollKey() == keys::kEnter ? Routine::ChooseSpeed : Routine::WaitTitleEnter;
}

Routine Game::ChooseSpeed() {
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  s.SetTextColour(colour::kYellow);
  int row = kMenuRow;
  for (const char* line : kMenuLines) {
    s.MoveTextCursor(row++, 1);
    s.PrintText(line);
  }
  return Routine::WaitSpeedKey;
}

KeyText SpeedChoiceOnRow(int row) {
  const int choice = row - kFirstChoiceRow;
  if (choice < 0 || choice >= static_cast<int>(kSpeedTable.size())) return {};
  return kSpeedTable[static_cast<std::size_t>(choice)].key;
}

Routine Game::WaitSpeedKey() {
  g.lastKey = con_.PollKey();
  for (const SpeedChoice& choice : kSpeedTable) {
    if (g.lastKey == choice.key) {
      g.speedDelay = choice.speedDelay;
      g.level = 1;
      g.foodLeft = 20;
      return Routine::StartLevel;
    }
  }
  return Routine::WaitSpeedKey;
}

Routine Game::ShowWin() {
  ResetAll();
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  s.SetTextColour(colour::kWhite);
  s.PrintText("Grattis, Du Klarade Snirkel!");
  return Routine::WaitWinEnter;
}

Routine Game::ShowGameOver() {
  ResetAll();
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  s.MoveTextCursor(1, 1);
  // No colour is set: the line takes the light blue left by the level number.
  s.PrintText("Spelet \x8Er \x99ver");
  return Routine::WaitGameOverEnter;
}

Routine Game::WaitEnterThenEnd(Routine self) {
  if (!(con_.PollKey() == keys::kEnter)) return self;
  con_.screen.ClearScreen();
  return EndProgram(0);
}

}  // namespace snirkel
