#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snirkel {

// The checkpoint file as the game names it.
inline constexpr std::string_view kCheckpointDosPath = "C:\\Windows\\Stack.Dat";

// The host path of an absolute path on drive C:, whose root is the host folder
// `driveCRoot`. Names are kept as written; "." is dropped and ".." stops at the drive's
// root. Other drives, relative paths, empty paths and NUL bytes give nullopt.
std::optional<std::string> MapDosPath(std::string_view dosPath, std::string_view driveCRoot);

// The host folder that is drive C:, from XDG_STATE_HOME or HOME. Without either, nullopt
// and a line for the user in `error`.
std::optional<std::string> DriveRootFromEnvironment(std::string& error);

// Creates the drive's root and its Windows folder where missing. False, with a line for
// the user in `error`, when a folder cannot be made.
bool PrepareDrive(const std::string& root, std::string& error);

}  // namespace snirkel
