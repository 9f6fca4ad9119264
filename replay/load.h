#pragma once

#include <optional>
#include <string>

#include "replay/format.h"

namespace snirkel {

// Reads the replay file at `path` as a hostile file: without waiting, only a file, only
// up to the bound. Nothing and one line naming the file (and the line) when it is no replay.
std::optional<Replay> LoadReplay(const std::string& path, std::string& error);
// The same, with the file's bytes in `text`.
std::optional<Replay> LoadReplay(const std::string& path, std::string& text, std::string& error);

// The line for a replay that the game does not follow.
std::string ReplayMismatchLine(const std::string& path, const ReplayError& mismatch);

}  // namespace snirkel
