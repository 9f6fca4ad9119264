#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/fixture/child_process.h"

namespace snirkel::testing {

// pactl, the PulseAudio protocol's command line, which PipeWire's pipewire-pulse speaks too.
class Pactl {
 public:
  Pactl(EnvironmentChanges environment, std::string logPath)
      : environment_(std::move(environment)), logPath_(std::move(logPath)) {}

  // What it printed, or nothing if it failed or outlived `timeout`.
  std::optional<std::string> Run(const std::vector<std::string>& args,
                                 std::chrono::milliseconds timeout) const;

 private:
  EnvironmentChanges environment_;
  std::string logPath_;
};

}  // namespace snirkel::testing
