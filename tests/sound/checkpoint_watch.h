#pragma once

// The checkpoint file's writes as they happen (inotify), each timed on the steady clock by
// the file's own time stamp and read back: the game writes it before every step and when it eats,
// so the writes time the steps and the eats.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "tests/sound/monitor_recorder.h"

namespace snirkel::testing {

struct CheckpointWrite {
  SteadyTime at;
  std::optional<GameState> state;  // none if it could not be read whole
};

struct Eat {
  SteadyTime at;
  int level = 0;
  int foodLeft = 0;  // after it
  bool tone = true;  // the last food of a level gives none
};

struct Step {
  SteadyTime at;
  int level = 0;
};

// From the writes: an eat leaves one food fewer in the same level, the last food of a level
// shows only as the next level's first checkpoint and is timed by the step before it.
std::vector<Eat> EatsIn(const std::vector<CheckpointWrite>& writes);
// The eat's own write comes right after its step's, and is not a step of its own.
std::vector<Step> StepsIn(const std::vector<CheckpointWrite>& writes);

class CheckpointWatch {
 public:
  // Watches `file`, whose folder must be there.
  explicit CheckpointWatch(const std::string& file);
  ~CheckpointWatch();
  CheckpointWatch(const CheckpointWatch&) = delete;
  CheckpointWatch& operator=(const CheckpointWatch&) = delete;

  bool Watching() const { return watch_ >= 0; }
  std::vector<CheckpointWrite> Writes() const;
  // Until `done` holds for the writes so far; false after `timeout`.
  bool Await(const std::function<bool(const std::vector<CheckpointWrite>&)>& done,
             std::chrono::milliseconds timeout) const;

 private:
  void Read();

  std::string file_;
  int inotify_ = -1;
  int watch_ = -1;
  int wake_[2] = {-1, -1};
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<CheckpointWrite> writes_;
};

}  // namespace snirkel::testing
