/*
 * Formats each event as a line of text and appends it through one size check.
 */
#include "console/web/input_record.h"

#include <cinttypes>
#include <cstdio>

namespace snirkel {

namespace {
constexpr const char* kFullLine = "full\n";
}  // namespace

void InputRecord::Add(const char* line) {
  if (text_.size() >= kMaxBytes) return;
  text_ += line;
  // The line that reaches the limit is kept whole and the marker follows it. The size then stays
  // at or past the limit, so later calls return early and the marker is not repeated.
  if (text_.size() >= kMaxBytes) text_ += kFullLine;
}

void InputRecord::Key(std::uint64_t pass, KeyText key) {
  char line[64];
  if (key.length == 2) {
    std::snprintf(line, sizeof line, "key %" PRIu64 " %u %u\n", pass, key.bytes[0], key.bytes[1]);
  } else {
    std::snprintf(line, sizeof line, "key %" PRIu64 " %u\n", pass, key.bytes[0]);
  }
  Add(line);
}

void InputRecord::Clock(std::uint64_t pass, double seconds) {
  char line[64];
  std::snprintf(line, sizeof line, "clock %" PRIu64 " %a\n", pass, seconds);
  Add(line);
}

}  // namespace snirkel
