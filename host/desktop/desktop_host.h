#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host_loop.h"
#include "machine/host.h"
#include "machine/screen.h"

namespace snirkel {

struct DesktopOptions {
  // Off only for the benchmark that shows what pacing saves: passes run as fast as they
  // can, on a clock that jumps to whatever the loop would sleep until.
  bool paced = true;
  // The folder that holds drive C:; the window's place is remembered there, and
  // screenshots go there when the user has no pictures folder. Empty: neither.
  std::string stateFolder;
  bool fullscreen = false;
  // The window's scale for this run instead of the remembered one.
  std::optional<int> scale;
  bool sound = true;
};

// The real machine: a window, the keyboard, the speaker, and the host loop's clock and
// events over them. The window shows the screen it is given before the loop runs.
class DesktopHost : public Host, public HostClock, public HostEvents {
 public:
  virtual void Show(Screen& screen) = 0;
};

// Gives nullptr and a one-line reason when there is no display to open a window on.
std::unique_ptr<DesktopHost> CreateDesktopHost(const DesktopOptions& options, std::string& error);

}  // namespace snirkel
