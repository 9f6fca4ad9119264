#pragma once

#include <memory>
#include <string>

#include "tests/window/child_process.h"

namespace snirkel::testing {

// A private X server (Xvfb) on a display number it picks itself, so tests can run side by
// side and on machines with no display at all.
class VirtualDisplay {
 public:
  // One screen of that size and depth (bits a pixel: 8, 16, 24...). Empty Name() and a
  // reason in `error` when the server does not come up.
  VirtualDisplay(const std::string& logPath, std::string& error, int width = 640, int height = 480,
                 int depth = 24);

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }
  pid_t ServerPid() const { return server_->Pid(); }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace snirkel::testing
