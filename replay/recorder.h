#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/input.h"
#include "machine/input_watch.h"

namespace snirkel {

// Where a replay's lines go, one whole line at a time: a file as the game goes, or memory.
class ReplaySink {
 public:
  virtual ~ReplaySink() = default;
  virtual void Write(std::string_view line) = 0;
};

// A replay kept in memory, as the page keeps its last one.
struct ReplayText : ReplaySink {
  void Write(std::string_view line) override { text += line; }
  std::string text;
};

// Turns what comes into the machine into a replay's lines. It sits where keys enter the
// keyboard buffer, where the clock is read and where a file call fails, never in a pass.
class ReplayRecorder final : public InputWatch {
 public:
  explicit ReplayRecorder(ReplaySink& sink);

  void Key(std::uint64_t pass, KeyText key) override;
  // A clock reading, as the host gave it (before it is cut to ticks).
  void Clock(std::uint64_t pass, double seconds) override;
  void FileFailed(std::uint64_t pass, FileCall call, FileFault fault) override;
  void End(std::uint64_t pass, int exitCode);

 private:
  void Add(const std::string& line);
  std::uint64_t Gap(std::uint64_t pass);

  ReplaySink& sink_;
  std::size_t bytes_ = 0;
  bool stopped_ = false;
  std::uint64_t lastPass_ = 0;
  std::uint64_t reads_ = 0;
  // The number the next read has when every read between is written.
  std::uint64_t nextRead_ = 0;
  std::optional<std::int64_t> lastTick_;
};

}  // namespace snirkel
