#pragma once

#include <cstdint>
#include <optional>

#include "files/file_failure.h"
#include "machine/input.h"

namespace snirkel {

// The machine's calls of its host's files, each by the service that makes it.
enum class FileCall : std::uint8_t { CheckpointWrite, CheckpointRead };

// What comes into the machine from outside, seen on its way in: the keys as they enter the
// keyboard buffer, the clock as the game reads it, the host's file calls that failed. A
// replay's recorder writes it down; the machine knows nothing of replays.
class InputWatch {
 public:
  virtual ~InputWatch() = default;
  virtual void Key(std::uint64_t pass, KeyText key) = 0;
  // A clock reading, as the host gave it (before it is cut to ticks).
  virtual void Clock(std::uint64_t pass, double seconds) = 0;
  // A file call that failed, as the host failed it; one the game stops on.
  virtual void FileFailed(std::uint64_t pass, FileCall call, FileFault fault) = 0;
};

// A clock that the game reads in place of its host's: a replay's.
class StandInClock {
 public:
  virtual ~StandInClock() = default;
  virtual double Read(std::uint64_t pass) = 0;
};

// The files of a replay, which the game's file calls ask before its host's: they fail where
// the recorded run's failed.
class StandInFiles {
 public:
  virtual ~StandInFiles() = default;
  // The recorded failure of this call, which then stands in for the host's; nothing when
  // the host is to make the call.
  virtual std::optional<FileFault> Fault(std::uint64_t pass, FileCall call) = 0;
  // The host's call failed where the recorded run's did not.
  virtual void HostFailed() = 0;
};

}  // namespace snirkel
