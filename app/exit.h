#pragma once

#include <string>

namespace snirkel {

// The exit codes of a program that was asked wrongly: a bad option, or a replay that is
// bad or not of this game.
inline constexpr int kUsageExit = 2;
inline constexpr int kBadReplayExit = 2;

// Says `line` on stderr as the program's own ("snirkel: LINE") and gives exit code 1.
int Fail(const std::string& line);

}  // namespace snirkel
