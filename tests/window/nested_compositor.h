#pragma once

#include <memory>
#include <string>

#include "tests/window/child_process.h"

namespace snirkel::testing {

// A private Wayland compositor (weston) whose one output is a window on the test's X
// server, so that what a Wayland client shows is read there and keys typed there reach it.
// Its headless backend would do without X, but it has no seat (keyboard), without which
// SDL cannot start. Every window is made fullscreen on the output (kiosk shell): a client
// as large as the output shows at the output window's top left, as it drew it.
class NestedCompositor {
 public:
  // Its socket in `runtimeFolder`, made private (0700) as Wayland wants it. Empty Socket()
  // and a reason in `error` when the compositor does not come up.
  NestedCompositor(const std::string& xDisplay, const std::string& runtimeFolder,
                   const std::string& logPath, std::string& error, int width, int height);

  const std::string& Socket() const { return socket_; }
  // What a client needs to show its windows here and nowhere else. The compositor draws
  // a client's mouse pointer into the output: the client's is one transparent pixel.
  EnvironmentChanges ClientEnvironment() const;
  // The title of its output's X window.
  static constexpr const char* kOutputTitle = "Weston Compositor - screen0";
  pid_t Pid() const { return compositor_->Pid(); }

 private:
  std::unique_ptr<ChildProcess> compositor_;
  std::string runtimeFolder_;
  std::string socket_;
};

}  // namespace snirkel::testing
