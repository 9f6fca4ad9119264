#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snirkel {

// The host folder that is drive C:, from the host's state folder. Without one, nullopt
// and a line for the user in `error`.
std::optional<std::string> DriveRootFromEnvironment(std::string& error);

// Creates the drive's root and its Windows folder where missing. False, with a line for
// the user in `error`, when a folder cannot be made.
bool PrepareDrive(const std::string& root, std::string& error);

// Makes each folder on the way to `path` that is missing, as mkdir -p does. False, with
// a line for the user in `error`, when one cannot be made.
bool MakeFolders(const std::string& path, std::string& error);

// How the line of LockStateFolder begins when another copy holds the folder.
inline constexpr std::string_view kAlreadyRunning = "Snirkel is already running on drive C: in ";

// Takes the state folder (made where missing) for this copy of the program, until it ends,
// so that no two copies share one drive. False, with a line for the user in `error`, when
// another copy holds it or it cannot be had. Where the host's file system keeps no locks,
// true with a line for the user in `warning`. The folder taken is the drive from then on:
// the file services open what lies under its path relative to the folder itself, so that
// a rename moves the drive with it and a folder made later under the old name is another's.
bool LockStateFolder(const std::string& folder, std::string& error, std::string& warning);

}  // namespace snirkel
