#pragma once

#include <string>
#include <string_view>

#include "game/game_state.h"

namespace snirkel {

// The checkpoint file as the game names it.
inline constexpr std::string_view kCheckpointDosPath = "C:\\Windows\\Stack.Dat";

// The checkpoint file's bytes for the sixteen saved fields: two lines, CR LF each.
void FormatCheckpoint(const GameState& state, std::string& out);

// Reads the sixteen fields, in file order, into `state`. Gives nullptr on success, or
// the message of the failure ("Input past end of file", "Overflow").
const char* ReadCheckpointFields(std::string_view bytes, GameState& state);

}  // namespace snirkel
