#pragma once

#include <string>

#include "machine/screen.h"

namespace snirkel {

// Saves the screen as a 640x480 16-colour PNG at `path`, in one move, in the place of the
// file there (never of a folder, a pipe or a device). False with a reason for a command
// line, which does not name the path.
bool SaveScreenPicture(const Screen& screen, const std::string& path, std::string& error);

}  // namespace snirkel
