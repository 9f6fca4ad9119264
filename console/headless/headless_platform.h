#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"

namespace snirkel {

// A tune the game started, on the modelled clock.
struct ToneRecord {
  Tune tune;
  std::uint64_t startPass = 0;
  // Set when a reset silenced it before its end.
  std::optional<std::uint64_t> stopPass;

  double Seconds() const;
};

// The test machine: scripted keys, a modelled clock, recorded tones, no window.
class HeadlessPlatform : public Platform {
 public:
  static constexpr double kNoon = 12 * 60 * 60;

  explicit HeadlessPlatform(double startSecondsSinceMidnight = kNoon)
      : startSeconds_(startSecondsSinceMidnight) {}

  // The key reaches the keyboard buffer once the pass count reaches `pass`. The console
  // must be told too (Console::ServiceAt) when the key is scripted in the middle of a run.
  void PressAt(std::uint64_t pass, KeyText key) { pending_.emplace(pass, key); }
  bool HasPendingKeys() const { return !pending_.empty(); }

  std::uint64_t Service(Console& console) override;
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
  std::multimap<std::uint64_t, KeyText> pending_;
};

}  // namespace snirkel
