#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/host.h"

namespace snirkel {

// A tune the game started, on the modelled clock.
struct ToneRecord {
  Tune tune;
  std::uint64_t startPass = 0;
  // Set when a reset silenced it before its end.
  std::optional<std::uint64_t> stopPass;

  double Seconds() const;
};

// The test machine's services: a modelled clock, recorded tones, no window. Its keys come
// from a script (ScriptedInput) or straight into the keyboard buffer.
class HeadlessHost : public Host {
 public:
  static constexpr double kNoon = 12 * 60 * 60;

  explicit HeadlessHost(double startSecondsSinceMidnight = kNoon)
      : startSeconds_(startSecondsSinceMidnight) {}

  double SecondsSinceMidnight(const Console& console) override;
  void StartTune(const Tune& tune, const Console& console) override;
  void StopTune(const Console& console) override;
  void ReportError(const char* line) override { errors.emplace_back(line); }

  std::vector<ToneRecord> tones;
  std::vector<std::string> errors;

 private:
  double startSeconds_;
  // Reading the clock takes time too, so a loop that only reads it still sees it move.
  std::uint64_t clockReads_ = 0;
};

}  // namespace snirkel
