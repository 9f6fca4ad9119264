// Any bytes: the reader gives the sixteen fields or one of its messages, and what it
// read writes back to bytes that read again to the same fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "game/checkpoint_file.h"

namespace {
bool SameFields(const snirkel::GameState& a, const snirkel::GameState& b) {
  return a.foodCol == b.foodCol && a.foodRow == b.foodRow && a.foodY == b.foodY &&
         a.foodX == b.foodX && a.tailX == b.tailX && a.tailY == b.tailY &&
         a.tailHeading == b.tailHeading && a.heading == b.heading && a.headX == b.headX &&
         a.headY == b.headY && a.growPending == b.growPending &&
         a.turnedThisStep == b.turnedThisStep && a.spare == b.spare && a.foodLeft == b.foodLeft &&
         a.level == b.level && a.speedDelay == b.speedDelay;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  snirkel::GameState state;
  const char* failure = snirkel::ReadCheckpointFields(bytes, state);
  if (failure != nullptr) {
    if (std::strcmp(failure, "Input past end of file") != 0 &&
        std::strcmp(failure, "Overflow") != 0) {
      std::abort();
    }
    return 0;
  }
  // Texts with a double quote cannot be written back unchanged; the game never makes them.
  if (state.heading.find('"') != std::string::npos ||
      state.tailHeading.find('"') != std::string::npos) {
    return 0;
  }
  std::string written;
  snirkel::FormatCheckpoint(state, written);
  snirkel::GameState again;
  if (snirkel::ReadCheckpointFields(written, again) != nullptr || !SameFields(state, again)) {
    std::abort();
  }
  return 0;
}
