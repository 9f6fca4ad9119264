/*
 * Builds the expected text screens. Each function starts from a fresh screen in graphics mode,
 * sets colour and cursor before printing, as printing uses both, and returns the screen by value.
 */
#include "tests/support/text_screens.h"

namespace snirkel::testing {
namespace {

constexpr int kYellow = 14;
constexpr int kLightBlue = 9;
constexpr int kWhite = 15;

Screen Blank() {
  Screen screen;
  screen.SetGraphicsMode();
  return screen;
}

}  // namespace

Screen TitleScreen() {
  Screen screen = Blank();
  screen.SetTextColour(kYellow);
  screen.MoveTextCursor(14, 25);
  screen.PrintText("Snirkel Av Trulsmark");
  return screen;
}

Screen MenuScreen() {
  Screen screen = Blank();
  screen.SetTextColour(kYellow);
  // \x84 is the code page 437 byte for ä. A hex escape takes in every hex digit that follows, and
  // here the l ends it.
  const char* lines[] = {"V\x84lj Din Dators Hastighet:", "1. 486", "2. 166Mhz", "3. 500Mhz",
                         "4. 1000Mhz", "5. 2000Mhz"};
  int row = 1;
  for (const char* line : lines) {
    screen.MoveTextCursor(row++, 1);
    screen.PrintText(line);
  }
  return screen;
}

Screen LevelScreen(int level) {
  Screen screen = Blank();
  // The five letters take columns 35 to 39, so the number's place starts at column 40.
  screen.MoveTextCursor(14, 35);
  screen.SetTextColour(kYellow);
  screen.PrintText("Level");
  screen.MoveTextCursor(14, 40);
  screen.SetTextColour(kLightBlue);
  screen.PrintNumber(level);
  return screen;
}

Screen WinScreen() {
  Screen screen = Blank();
  screen.SetTextColour(kWhite);
  // Without a cursor move the text starts wherever SetGraphicsMode leaves the cursor.
  screen.PrintText("Grattis, Du Klarade Snirkel!");
  return screen;
}

Screen GameOverScreen() {
  Screen screen = Blank();
  screen.SetTextColour(kLightBlue);
  screen.PrintText("Spelet \x8Er \x99ver");
  return screen;
}

}  // namespace snirkel::testing
