#pragma once

#include <cstdint>
#include <string>

#include "console/input.h"

namespace snirkel {

// What came into the machine from outside during one run: each key with the pass count at
// which it reached the keyboard buffer, and each clock reading. With the same game code
// another machine plays the run again from it, pass for pass. One line per event:
//   key <pass> <byte> [<byte>]
//   clock <pass> <seconds since midnight, hexadecimal floating point>
class InputRecord {
 public:
  // Enough for hours of play; past it the record says it stops, so a replay cannot mislead.
  static constexpr std::size_t kMaxBytes = 1 << 20;

  void Key(std::uint64_t pass, KeyText key);
  void Clock(std::uint64_t pass, double seconds);
  void Clear() { text_.clear(); }
  const std::string& Text() const { return text_; }

 private:
  void Add(const char* line);

  std::string text_;
};

}  // namespace snirkel
