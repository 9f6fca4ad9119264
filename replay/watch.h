#pragma once

#include <cstdint>
#include <string>

#include "host/host_loop.h"
#include "host/session.h"

namespace snirkel {

// The machine the host loop runs while a replay plays: the session, watched for the one
// line that says how the game went.
class PlaybackWatch : public Machine {
 public:
  explicit PlaybackWatch(Session& session) : session_(session) {}

  std::uint64_t Passes() const override { return session_.Passes(); }
  Due NextDue() const override { return session_.NextDue(); }
  bool InPlay() const override { return session_.InPlay(); }
  void RunRoutine() override;
  void RunIdle(std::uint64_t passes) override { session_.RunIdle(passes); }
  void PushKey(KeyText key) override { session_.PushKey(key); }
  void End(int exitCode) override;

  // "game over: exit code 0, 412345 passes, 20 steps, 1 food eaten, level 1". `replayEnded`:
  // the program was ended by the replay's own end rather than the game or the viewer.
  std::string Summary(bool replayEnded, bool cutShort) const;
  // Ended by the host loop (the replay's end, Escape, a closed window), not by the game.
  bool EndedFromOutside() const { return endedFromOutside_; }

 private:
  Session& session_;
  // The routine that ended the program.
  Routine last_ = Routine::Ended;
  bool endedFromOutside_ = false;
  std::uint64_t steps_ = 0;
  int foods_ = 0;
  std::int32_t level_ = 0;
};

}  // namespace snirkel
