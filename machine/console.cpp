/*
 * Starts and stops tunes through the host and prints the error stop, which returns without waiting
 * for the key it asks for.
 */
#include "machine/console.h"

#include <cstdio>
#include <string>

namespace snirkel {

void Console::PlayTone(std::string_view music) {
  host_.StartTune(music_.Play(music), *this);
}

void Console::ResetSound() {
  host_.StopTune(*this);
  music_.Reset();
}

void Console::PrintErrorStop(std::string_view message, std::uint16_t location) {
  constexpr std::uint16_t kSegment = 0x0D2E;
  char code[16];
  // Both parts are zero-filled to four digits: location 0x1A2 gives 0D2E:01A2.
  std::snprintf(code, sizeof code, "%04X:%04X", kSegment, location);
  std::string line(message);
  line += " in module SNIRKEL  at address ";
  line += code;
  // In column 1 a further new line would only leave a gap.
  if (screen.CursorColumn() != 1) screen.NewLine();
  screen.PrintText(line);
  screen.NewLine();
  screen.PrintText("Hit any key to return to system");
  errorStopped_ = true;
  host_.ReportError(line.c_str());
}

}  // namespace snirkel
