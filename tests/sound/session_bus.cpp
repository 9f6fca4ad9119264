/*
 * Starts a dbus-daemon and waits for its socket to appear. The address is set last, so each early
 * return leaves it empty, which is how the caller learns of a failure.
 */
#include "tests/sound/session_bus.h"

#include <filesystem>
#include <thread>

namespace snirkel::testing {

SessionBus::SessionBus(const std::string& socketPath, const std::string& logPath,
                       std::string& error) {
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=unix:path=" + socketPath},
      EnvironmentChanges{}, logPath);
  if (!daemon_->Started()) {
    error = "cannot start dbus-daemon";
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Looked for every 2 ms for up to 10 s, but given up at once if the daemon ends.
  while (!std::filesystem::exists(socketPath)) {
    if (!daemon_->Running() || std::chrono::steady_clock::now() > end) {
      error = "dbus-daemon did not listen on " + socketPath + ": " + ReadFile(logPath);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  address_ = "unix:path=" + socketPath;
}

}  // namespace snirkel::testing
