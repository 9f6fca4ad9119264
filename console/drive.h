#pragma once

#include <optional>
#include <string>

namespace snirkel {

// The host folder that is drive C:, from the host's state folder. Without one, nullopt
// and a line for the user in `error`.
std::optional<std::string> DriveRootFromEnvironment(std::string& error);

// Creates the drive's root and its Windows folder where missing. False, with a line for
// the user in `error`, when a folder cannot be made.
bool PrepareDrive(const std::string& root, std::string& error);

}  // namespace snirkel
