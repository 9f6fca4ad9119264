// Any file as a replay: refused with a line that names a line of it, or read into events in
// pass order that, written again, read back as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/format.h"

// Checks the order and ranges of the parsed events, rebuilds the text from differences between
// neighbouring events, then parses that text and compares field by field. Each broken rule aborts,
// which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  snirkel::ReplayError error;
  const std::optional<snirkel::Replay> replay = snirkel::ParseReplay(text, error);
  if (!replay) {
    // A refusal must carry both a line number other than 0 and a message.
    if (error.line == 0 || error.message.empty()) std::abort();
    return 0;
  }
  for (std::size_t i = 0; i < replay->keys.size(); ++i) {
    const snirkel::ReplayKey& key = replay->keys[i];
    // Equal passes are allowed, so several keys may share one pass.
    if ((i > 0 && key.pass < replay->keys[i - 1].pass) || key.pass > replay->endPass ||
        key.key.Empty()) {
      std::abort();
    }
  }
  for (std::size_t i = 0; i < replay->clocks.size(); ++i) {
    const snirkel::ReplayClock& clock = replay->clocks[i];
    const snirkel::ReplayClock* before = i > 0 ? &replay->clocks[i - 1] : nullptr;
    // The reading number must rise strictly while the pass may repeat. The unsigned differences
    // written below would wrap if either went backwards.
    if (before != nullptr && (clock.read <= before->read || clock.pass < before->pass)) {
      std::abort();
    }
    // Ticks may fall from one reading to the next; only a negative one is wrong.
    if (clock.pass > replay->endPass || clock.tick < 0) std::abort();
  }
  for (std::size_t i = 0; i < replay->failures.size(); ++i) {
    const snirkel::ReplayFailure& failure = replay->failures[i];
    if ((i > 0 && failure.pass < replay->failures[i - 1].pass) || failure.pass > replay->endPass) {
      std::abort();
    }
  }
  // Written again in pass order, the keys, the clock's readings and the failed calls merged
  // (at one pass in that order), with its end.
  std::string again = snirkel::ReplayHeaderLine();
  // The pass, next reading number and tick that the next line's differences are taken from.
  std::uint64_t pass = 0;
  std::uint64_t nextRead = 0;
  std::int64_t tick = 0;
  std::size_t k = 0;
  std::size_t c = 0;
  std::size_t f = 0;
  // Stands for the pass of a list that has run out, so that list loses to any smaller pass.
  constexpr std::uint64_t kNone = UINT64_MAX;
  for (;;) {
    const std::uint64_t keyPass = k < replay->keys.size() ? replay->keys[k].pass : kNone;
    const std::uint64_t clockPass = c < replay->clocks.size() ? replay->clocks[c].pass : kNone;
    const std::uint64_t failPass = f < replay->failures.size() ? replay->failures[f].pass : kNone;
    if (keyPass == kNone && clockPass == kNone && failPass == kNone) break;
    // The <= settles ties: with a key, a reading and a failure all at pass 5, the key is written
    // with difference 5, then the other two with 0.
    if (keyPass <= clockPass && keyPass <= failPass) {
      again += snirkel::ReplayKeyLine(keyPass - pass, replay->keys[k++].key);
      pass = keyPass;
    } else if (clockPass <= failPass) {
      const snirkel::ReplayClock& clock = replay->clocks[c++];
      // The last argument counts the readings skipped: readings 0, 1 and 4 give 0, 0 and 2. The
      // tick difference is signed and may be negative.
      again +=
          snirkel::ReplayClockLine(clock.pass - pass, clock.tick - tick, clock.read - nextRead);
      pass = clock.pass;
      nextRead = clock.read + 1;
      tick = clock.tick;
    } else {
      const snirkel::ReplayFailure& failure = replay->failures[f++];
      again += snirkel::ReplayFailLine(failure.pass - pass, failure.call, failure.fault);
      pass = failure.pass;
    }
  }
  // No event's pass exceeds endPass, so this difference cannot wrap.
  if (replay->exitCode) again += snirkel::ReplayEndLine(replay->endPass - pass, *replay->exitCode);
  const std::optional<snirkel::Replay> read = snirkel::ParseReplay(again, error);
  // Sizes are compared first, because the loops below index both replays with one i.
  if (!read || read->keys.size() != replay->keys.size() ||
      read->clocks.size() != replay->clocks.size() ||
      read->failures.size() != replay->failures.size() || read->exitCode != replay->exitCode ||
      read->endPass != replay->endPass) {
    std::abort();
  }
  for (std::size_t i = 0; i < read->keys.size(); ++i) {
    if (read->keys[i].pass != replay->keys[i].pass || !(read->keys[i].key == replay->keys[i].key)) {
      std::abort();
    }
  }
  for (std::size_t i = 0; i < read->clocks.size(); ++i) {
    const snirkel::ReplayClock& a = read->clocks[i];
    const snirkel::ReplayClock& b = replay->clocks[i];
    if (a.pass != b.pass || a.read != b.read || a.tick != b.tick) std::abort();
  }
  for (std::size_t i = 0; i < read->failures.size(); ++i) {
    const snirkel::ReplayFailure& a = read->failures[i];
    const snirkel::ReplayFailure& b = replay->failures[i];
    if (a.pass != b.pass || a.call != b.call || a.fault.op != b.fault.op ||
        a.fault.failure != b.fault.failure) {
      std::abort();
    }
  }
  return 0;
}
