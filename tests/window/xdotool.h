#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/window/child_process.h"

namespace snirkel::testing {

// The one way the tests drive xdotool: keys typed, windows moved and sized, as a user and a
// window manager do. Its output goes to one log, quoted when a call fails.
class Xdotool {
 public:
  Xdotool(std::string displayName, std::string logPath)
      : displayName_(std::move(displayName)), logPath_(std::move(logPath)) {}

  // Runs `xdotool ARGS...` to its end; an empty string when it exited 0, else what it said.
  std::string Run(const std::vector<std::string>& args, std::chrono::milliseconds timeout) const;
  // Starts it without waiting, for a picture that lasts only a moment after the keys.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) const;

 private:
  std::vector<std::string> Command(const std::vector<std::string>& args) const;

  std::string displayName_;
  std::string logPath_;
};

}  // namespace snirkel::testing
