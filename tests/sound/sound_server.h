#pragma once

// A sound server of the test's own, headless, whoever runs the test (root in CI, with no
// server, display or session bus of its own): its sockets, state and settings in a folder of
// the test's, so that nothing of the user's is read or touched, and one null sink named
// kSinkName made the default, whose monitor a MonitorRecorder records. Every process it
// starts is killed when it goes.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/window/fixture/child_process.h"

namespace snirkel::testing {

inline constexpr const char* kSinkName = "snirkel";

class SoundServer {
 public:
  // Everything lives in `folder` (made if missing); logs go there too.
  explicit SoundServer(std::string folder);
  virtual ~SoundServer() = default;
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // Starts it and waits until its sink is the default; false with what it said.
  virtual bool Start(std::string& error) = 0;
  // Kills it at once, as a crash would, and waits until it is gone.
  virtual void Kill() = 0;
  // Its processes, for stopping and for measuring.
  virtual std::vector<pid_t> Pids() const = 0;
  virtual std::string Name() const = 0;

  // SIGSTOP and SIGCONT to every process of it: a server that hangs, then goes on.
  void Stop() const;
  void Continue() const;

  // Carried by every process of the server and whatever it starts, so that one left
  // behind can be found (SomeProcessCarries).
  std::string Mark() const { return "SNIRKEL_TEST_SOUND_SERVER=" + folder_; }
  // What a client (the game, pactl, parec) needs to find this server and no other.
  EnvironmentChanges ClientEnvironment() const;
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

 protected:
  // The server's own: its folders in `folder_`, no session bus but its own.
  EnvironmentChanges ServerEnvironment() const;
  // Until pactl names our sink the default; false after `timeout`.
  bool AwaitDefaultSink(std::chrono::milliseconds timeout, std::string& said) const;

  std::string folder_;
};

}  // namespace snirkel::testing
