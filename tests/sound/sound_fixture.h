#pragma once

// The one fixture of the sound tests: the real program in a window (WindowTest) playing
// through a real sound server of the test's own, whose sink is recorded, while the
// checkpoint file's writes time the steps and the eats.
//
// Each test runs once for each Setup: a server and the SDL driver the game reaches it by.
//   StartServer()                   the server and the recorder of its sink's monitor
//   WatchReplay(name)               tests/replays/NAME played in the window, its writes watched
//   AwaitCheckpoints(done, timeout) until the writes so far are what `done` wants
//   StopServerAroundAnEat(time)     SIGSTOP for that long, begun just before an eat
//   KillAndRestartServer()          killed as in a crash, started again, recorded anew
// Everything of the server lives in the test's folder (sound/: its logs too) and is killed
// with the test.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/sound/checkpoint_watch.h"
#include "tests/sound/heard_tones.h"
#include "tests/sound/monitor_recorder.h"
#include "tests/sound/sound_server.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {

enum class ServerKind { kPulseAudio, kPipeWire };

struct Setup {
  const char* name;
  ServerKind server;
  const char* driver;  // SDL_AUDIODRIVER; null: none named, the program's own choice
};

// For the test's name in gtest's messages.
inline void PrintTo(const Setup& setup, std::ostream* out) {
  *out << setup.name;
}

class SoundTest : public WindowTest, public ::testing::WithParamInterface<Setup> {
 protected:
  void TearDown() override;

  void StartServer();
  // The server made but not started: its clients' environment is known before it runs.
  void MakeServer();
  void WatchReplay(const std::string& name);
  bool AwaitCheckpoints(const std::function<bool(const std::vector<CheckpointWrite>&)>& done,
                        std::chrono::milliseconds timeout) const {
    return checkpoints_->Await(done, timeout);
  }
  std::vector<CheckpointWrite> Writes() const { return checkpoints_->Writes(); }
  // Stopped when the snake heads straight for the food a few steps away, so that it eats
  // while the server stands still; gives when the stop began and ended.
  void StopServerAroundAnEat(std::chrono::milliseconds time, SteadyTime& stopped,
                             SteadyTime& continued);
  // Gives when it was back.
  void KillAndRestartServer(SteadyTime& back);
  // The server's client environment with the setup's driver named, or none named.
  EnvironmentChanges GameEnvironment() const;
  // What the recorder of the server (of its latest start) has heard once it has heard past
  // `time`.
  Recording RecordedPast(SteadyTime time);

  std::unique_ptr<SoundServer> server_;
  std::unique_ptr<MonitorRecorder> recorder_;
  // A recorder of the server's sink, anew for each start of the server.
  void StartRecorder();
  std::unique_ptr<CheckpointWatch> checkpoints_;
  int recordings_ = 0;
};

// Milliseconds from a to b, for messages and tables.
double Millis(SteadyTime a, SteadyTime b);

}  // namespace snirkel::testing
