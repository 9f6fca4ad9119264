#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/platform.h"

namespace snirkel {

struct SdlOptions {
  // Off only for the benchmark that shows what pacing saves.
  bool paced = true;
  // The folder that holds drive C:; the window's place is remembered there, and
  // screenshots go there when the user has no pictures folder. Empty: neither.
  std::string stateFolder;
  bool fullscreen = false;
  // The window's scale for this run instead of the remembered one.
  std::optional<int> scale;
  bool sound = true;
};

// The real machine: a window, the keyboard, the speaker. Gives nullptr and a one-line
// reason when there is no display to open a window on.
std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string& error);

}  // namespace snirkel
