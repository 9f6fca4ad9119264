#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_failure.h"
#include "machine/input.h"
#include "machine/input_watch.h"

namespace snirkel {

// A replay: what came into the machine during one run, as small text that plays the run
// again pass for pass on any host. One line a thing, in the order they came; each gives its
// pass as the gap since the line before (the first, since pass 0), so lines stay short:
//   snirkel replay 3                   the format's version, first
//   ^ <gap>   v <gap>                  an arrow key (up, down, left, right) entered the
//   < <gap>   > <gap>                  keyboard buffer, so the next pass could take it
//   key <gap> <byte> [<byte>]          any other key: one byte, or 0 and a scan code
//   c <gap> <tick change> [<skipped>]  the clock read found the timer (ticks from midnight)
//                                      moved on by <tick change> since the read before (from
//                                      0); <skipped> reads in between found the same tick
//   fail <gap> <call> <op> <failure>   a host file call of the game's failed: which call
//                                      (checkpoint-write, checkpoint-read), the host call
//                                      that failed in it and the failure's row, in words
//   end <gap> <exit code>              the program ended (any way) with that exit code
//   full                               the record reached its bound and stops here
//   # ...                              a note for people
// A file cut anywhere plays up to its last whole line. Format 2 is format 3 without "fail"
// lines, and is still read.
inline constexpr int kReplayVersion = 3;
inline constexpr int kOldestReplayVersion = 2;
// Hours of play; past it the recorder writes "full".
inline constexpr std::size_t kMaxReplayBytes = 4 << 20;
// Passes of more than a year of play are not believed.
inline constexpr std::uint64_t kMaxReplayPass = 10'000'000'000'000ULL;

std::string ReplayHeaderLine();
// Each takes its line's gap in passes since the line before.
std::string ReplayKeyLine(std::uint64_t gap, KeyText key);
std::string ReplayClockLine(std::uint64_t gap, std::int64_t tickChange, std::uint64_t skipped);
std::string ReplayFailLine(std::uint64_t gap, FileCall call, FileFault fault);
std::string ReplayEndLine(std::uint64_t gap, int exitCode);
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

struct ReplayFailure {
  std::uint64_t pass = 0;
  FileCall call = FileCall::CheckpointWrite;
  FileFault fault{};
  std::size_t line = 0;
};

struct Replay {
  std::vector<ReplayKey> keys;
  std::vector<ReplayClock> clocks;
  std::vector<ReplayFailure> failures;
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
