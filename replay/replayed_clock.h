#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/input_watch.h"
#include "replay/format.h"

namespace snirkel {

// The clock of a replay: every read gives the tick the recorded run's read of that number
// found. A read at another pass than in the record means the replay is not of this game;
// the first such read is kept for the report, and the game goes on.
class ReplayedClock final : public StandInClock {
 public:
  explicit ReplayedClock(std::vector<ReplayClock> readings) : readings_(std::move(readings)) {}

  double Read(std::uint64_t pass) override;
  // The first read that did not fit the record; after the whole run (`wholeRun`), also a
  // recorded reading the game never made.
  std::optional<ReplayError> Mismatch(bool wholeRun) const;

 private:
  std::vector<ReplayClock> readings_;
  std::size_t next_ = 0;
  std::uint64_t reads_ = 0;
  std::int64_t tick_ = 0;
  std::optional<ReplayError> mismatch_;
};

}  // namespace snirkel
