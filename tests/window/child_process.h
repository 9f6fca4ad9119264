#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace snirkel::testing {

// Variables to set in a child's environment; an empty optional removes the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// A program run by a test, killed at the end of the test if it is still running.
class ChildProcess {
 public:
  // Its output (stdout and stderr) goes to `outputPath`; `passFd`, when set, reaches the
  // child as its descriptor 3.
  ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
               const std::string& outputPath, int passFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit code (128 + signal for a signal), or nothing if it still runs after `timeout`.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  bool Running();
  // True once it has been ended by a signal it did not handle, rather than by its own exit.
  bool EndedBySignal() const { return endedBySignal_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  bool endedBySignal_ = false;
};

// Runs a program to its end and gives its exit code; nothing if it outlives `timeout`.
std::optional<int> RunToEnd(const std::vector<std::string>& argv,
                            const EnvironmentChanges& environment, const std::string& outputPath,
                            std::chrono::milliseconds timeout);

std::string ReadFile(const std::string& path);

// Whether some process's environment holds `entry` ("NAME=value"), as one started with a
// mark does, and whatever it started in turn.
bool SomeProcessCarries(const std::string& entry);

// Stops the process (SIGSTOP) and waits (a little) until it stands still; false if it is
// not there to stop.
bool HoldStill(pid_t pid);

}  // namespace snirkel::testing
