#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/screen.h"

namespace snirkel {

// Reads an environment variable; nullptr when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The pictures folder named in an xdg user-dirs file's text ("$HOME/Pictures" or an
// absolute path, in double quotes); nullopt when it names none. A folder set to the home
// folder itself means "none" there.
std::optional<std::string> PicturesFolderFromUserDirs(std::string_view text, std::string_view home);

// Where screenshots go: $XDG_PICTURES_DIR, the user-dirs file's pictures folder, ~/Pictures,
// the first of them that is a folder; else `stateFolder`.
std::string ScreenshotFolder(const EnvironmentLookup& environment, const std::string& stateFolder);

// "snirkel-2026-12-22-110512.png", or with "-N" before ".png" for N > 0.
std::string ScreenshotName(const std::tm& local, int number);

// Saves the screen as a 640x480 16-colour PNG under a new name in `folder`, never over
// another file. Gives the path, or nullopt and a reason.
std::optional<std::string> SaveScreenshot(const Screen& screen, const std::string& folder,
                                          std::time_t when, std::string& error);

}  // namespace snirkel
