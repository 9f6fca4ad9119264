#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"

namespace snirkel {

// A replay: what came into the machine during one run, as small text that plays the run
// again pass for pass on any host. One line a thing, in the order they came:
//   snirkel replay 1                   the format's version, first
//   key <pass> <byte> [<byte>]         a key entered the keyboard buffer with the count at
//                                      <pass>, so the next pass could take it
//   clock <pass> <read> <tick>         read number <read> (from 0) of the clock, at <pass>,
//                                      found the timer at <tick> (from midnight); a read
//                                      not written found the same tick as the one before
//   end <pass> <exit code>             the program ended (any way) with the count at <pass>
//   full                               the record reached its bound and stops here
//   # ...                              a note for people
// A file cut anywhere plays up to its last whole line.
inline constexpr int kReplayVersion = 1;
// Hours of play; past it the recorder writes "full".
inline constexpr std::size_t kMaxReplayBytes = 4 << 20;
// Passes of more than a year of play are not believed.
inline constexpr std::uint64_t kMaxReplayPass = 10'000'000'000'000ULL;

std::string ReplayHeaderLine();
std::string ReplayKeyLine(std::uint64_t pass, KeyText key);
std::string ReplayClockLine(std::uint64_t pass, std::uint64_t read, std::int64_t tick);
std::string ReplayEndLine(std::uint64_t pass, int exitCode);
std::string ReplayFullLine();

struct ReplayKey {
  std::uint64_t pass = 0;
  KeyText key;
};

struct ReplayClock {
  std::uint64_t pass = 0;
  std::uint64_t read = 0;
  std::int64_t tick = 0;
  // Where it stands in the file, for an error that names it.
  std::size_t line = 0;
};

struct Replay {
  std::vector<ReplayKey> keys;
  std::vector<ReplayClock> clocks;
  // The recorded end's exit code; nothing when the record stops without one (cut short
  // by a crash, or full).
  std::optional<int> exitCode;
  // Where the playback ends: the end's pass, or that of the last whole line.
  std::uint64_t endPass = 0;
};

struct ReplayError {
  std::size_t line = 0;
  std::string message;
};

// Reads a whole replay file's bytes. Nothing and the first fault when it is not one.
std::optional<Replay> ParseReplay(std::string_view text, ReplayError& error);

}  // namespace snirkel
