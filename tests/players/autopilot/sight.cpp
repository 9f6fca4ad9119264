/*
 * Recognises which screen of the game is showing by comparing pixels. Building a reader draws the
 * expected lines of text once on scratch screens and keeps their pixels; looking then compares
 * these with the shown screen at the same place. The playfield has no text to match, so it is told
 * by the colour of three fixed pixels. Whatever matches nothing comes back as the unknown view
 * with level 0.
 */
#include "tests/players/autopilot/sight.h"

#include <algorithm>
#include <memory>
#include <string>

#include "tests/players/autopilot/field.h"

namespace snirkel::autopilot {

using colour::kLightBlue;
using colour::kRed;
using colour::kWhite;
using colour::kYellow;

const char* ViewName(View view) {
  switch (view) {
    case View::Unknown:
      return "an unknown screen";
    case View::Title:
      return "the title";
    case View::SpeedMenu:
      return "the speed menu";
    case View::LevelScreen:
      return "a level screen";
    case View::Playfield:
      return "the playfield";
    case View::Win:
      return "the win screen";
    case View::GameOver:
      return "the game-over screen";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

// Row and column count from 1: column 25 starts 24 cell widths from the left edge. The width takes
// one cell for each byte of the text.
TextMark::TextMark(int row, int column, int colour, std::string_view text)
    : x0_((column - 1) * Screen::kCellWidth),
      y0_((row - 1) * Screen::kCellHeight),
      width_(static_cast<int>(text.size()) * Screen::kCellWidth) {
  // The screen's own text drawing makes the picture to look for.
  auto scratch = std::make_unique<Screen>();
  scratch->SetGraphicsMode();
  scratch->MoveTextCursor(row, column);
  scratch->SetTextColour(colour);
  scratch->PutText(text);
  pixels_.reserve(static_cast<std::size_t>(width_) * Screen::kCellHeight);
  for (int y = y0_; y < y0_ + Screen::kCellHeight; ++y) {
    for (int x = x0_; x < x0_ + width_; ++x) {
      pixels_.push_back(static_cast<std::uint8_t>(scratch->ReadPixel(x, y)));
    }
  }
}

// Background pixels count too, so the same letters on another background do not match.
bool TextMark::ShownOn(const Screen& screen) const {
  const std::uint8_t* shown = screen.Pixels();
  for (int line = 0; line < Screen::kCellHeight; ++line) {
    // The mark's rows lie `width_` apart, the screen's `kWidth`.
    const std::uint8_t* want = &pixels_[static_cast<std::size_t>(line) * width_];
    if (!std::equal(want, want + width_, shown + (y0_ + line) * Screen::kWidth + x0_)) {
      return false;
    }
  }
  return true;
}

ScreenReader::ScreenReader()
    : title_(14, 25, kYellow, "Snirkel Av Trulsmark"),
      speedMenu_(1, 1, kYellow, "V\x84lj Din Dators Hastighet:"),
      levelWord_(14, 35, kYellow, "Level"),
      win_(1, 1, kWhite, "Grattis, Du Klarade Snirkel!"),
      gameOver_(1, 1, kLightBlue, "Spelet \x8Er \x99ver") {
  for (int level = 1; level <= kHighestLevel; ++level) {
    // The blanks belong to the mark: " 1 " does not match where "12" stands. Level n lands at
    // index n - 1, which Look relies on.
    levelNumbers_.emplace_back(14, 40, kLightBlue, " " + std::to_string(level) + " ");
  }
}

Sight ScreenReader::Look(const Screen& screen) const {
  if (ShowsPlayfield(screen)) return {View::Playfield};
  if (levelWord_.ShownOn(screen)) {
    for (int level = 1; level <= kHighestLevel; ++level) {
      if (levelNumbers_[level - 1].ShownOn(screen)) return {View::LevelScreen, level};
    }
    // The word without a known number ends the search as unknown; the other marks are not tried.
    return {};
  }
  if (title_.ShownOn(screen)) return {View::Title};
  if (speedMenu_.ShownOn(screen)) return {View::SpeedMenu};
  if (win_.ShownOn(screen)) return {View::Win};
  if (gameOver_.ShownOn(screen)) return {View::GameOver};
  return {};
}

bool ShowsPlayfield(const Screen& screen) {
  // The top-left margin and two border corners: no cell of the snake covers them, and the
  // checkpoint's black square sits in the bottom-left corner, away from them.
  return screen.ReadPixel(5, 5) == kRed && screen.ReadPixel(10, 10) == kRed &&
         screen.ReadPixel(628, 462) == kRed;
}

}  // namespace snirkel::autopilot
