/*
 * Starts an Xvfb server and learns its display number through a pipe, waiting up to ten seconds
 * for the full line. On failure name_ stays empty and error gives the reason.
 */
#include "tests/window/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace snirkel::testing {
namespace {

constexpr int kStartTimeoutMillis = 10'000;

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& logPath, std::string& error, int width,
                               int height, int depth) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return;
  }
  // -displayfd: the server takes the first free display number and writes it to us.
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          "/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
          std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
          "-nolisten", "tcp", "-noreset"},
      EnvironmentChanges{}, logPath, fds[1]);
  // With our copy of the write end closed, read returns 0 once a dying server's own copy is gone,
  // instead of the wait running to the time-out.
  close(fds[1]);
  std::string number;
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMillis);
  while (server_->Started() && number.find('\n') == std::string::npos) {
    // Worked out anew each round so that all reads share one time limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  // Only the newline proves the number whole: a lone "1" might be the start of "12".
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not start (see " + logPath + ")";
    return;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
}

}  // namespace snirkel::testing
