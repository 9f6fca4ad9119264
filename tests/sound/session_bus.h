#pragma once

#include <memory>
#include <string>

#include "tests/window/fixture/child_process.h"

namespace snirkel::testing {

// A D-Bus session bus of the test's own (dbus-daemon), for a server that will not run
// without one; CI has none.
class SessionBus {
 public:
  // Listens on `socketPath`; Address() is empty, with a reason in `error`, if it does not.
  SessionBus(const std::string& socketPath, const std::string& logPath, std::string& error);

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& Address() const { return address_; }

 private:
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace snirkel::testing
