#pragma once

#include <string>

namespace snirkel {

// The exit codes of a program that was asked wrongly: a bad option, or a replay that is
// bad or not of this game.
inline constexpr int kUsageExit = 2;
inline constexpr int kBadReplayExit = 2;

// Says `line` on stderr as the program's own ("snirkel: LINE") and gives exit code 1. A
// Windows program started without a console (from Explorer) shows it in a message box too,
// the one place its user can read it.
int Fail(const std::string& line);

// As Fail, on stderr only: for when the user sees what happened another way.
int FailOnStderr(const std::string& line);

// Says `line` on stderr as the program's own, a warning it goes on after; without a
// console on Windows, in a message box the program waits on.
void Warn(const std::string& line);

}  // namespace snirkel
