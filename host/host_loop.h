#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/due.h"
#include "machine/input.h"

namespace snirkel {

// The one loop every host runs: it maps real time to passes (5 microseconds each), runs the
// game's passes when they are due and sleeps in between. The game says when it next needs a
// pass (Due); idle passes are handed over in one go when they are needed, so the machine's
// pass count stands still while the loop sleeps and catches up at the next wake-up.
//
// A pass runs once real time has reached it; while keys wait in the keyboard buffer, the
// passes that take them may run up to kPassesInHand early, so a full buffer typed at once
// is taken in one burst. After a stall or a pause nothing is made up: the mapping starts
// afresh. While the game waits only on input nothing runs and nothing wakes.

// The machine as the loop drives it: the game over its console (the session implements it).
class Machine {
 public:
  virtual ~Machine() = default;

  virtual std::uint64_t Passes() const = 0;
  virtual Due NextDue() const = 0;
  // Whether a level is being played: a tone may come at any step.
  virtual bool InPlay() const = 0;
  // Runs the next routine: at most one pass.
  virtual void RunRoutine() = 0;
  // Hands the game `passes` idle passes at once. Only while NextDue() is kOnInput, or kAtPass
  // with the count staying below its pass.
  virtual void RunIdle(std::uint64_t passes) = 0;
  // A key into the typed-ahead buffer; a full buffer drops it, as a PC's does.
  virtual void PushKey(KeyText key) = 0;
  // Ends the program at once, from any screen (a closed window, a signal).
  virtual void End(int exitCode) = 0;
};

// Real time in nanoseconds, on a clock that never jumps (the test machine's is modelled).
class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual std::int64_t Nanos() = 0;
};

// One thing from outside the machine.
struct HostEvent {
  enum class Kind : std::uint8_t {
    kKey,
    // The program must end: the window closed, a signal came.
    kEnd,
    // The machine stands still (focus lost, a hidden page) until kResume.
    kPause,
    kResume,
  };

  Kind kind = Kind::kKey;
  KeyText key;
  int exitCode = 0;
  // Live input carries the real time it came at, which the loop maps to a pass. Scripted or
  // replayed input carries an exact pass instead: it enters the keyboard buffer when the
  // count stands at that pass, so the next pass takes it.
  std::int64_t nanos = 0;
  std::optional<std::uint64_t> pass;
};

// Where events come from, and where the loop sleeps.
class HostEvents {
 public:
  virtual ~HostEvents() = default;

  // The machine has run as far as it may: show it, then sleep until an event comes or the
  // clock reaches `untilNanos` (never, when empty), and append what came (live events, in
  // the order they came). False when no live event can come any more (a script played out).
  virtual bool Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) = 0;
  // Told before each wait: whether the machine is in play (and not paused), so a host can
  // have its speaker ready for a tone at any step.
  virtual void Playing(bool /*inPlay*/) {}
  // Events at exact passes: the pass of the next one, if any. The loop runs no pass past it
  // before it has taken that event with TakeAt.
  virtual std::optional<std::uint64_t> NextPass() { return std::nullopt; }
  // Appends the events of pass `pass` (which NextPass() gave).
  virtual void TakeAt(std::uint64_t /*pass*/, std::vector<HostEvent>& /*out*/) {}
};

class HostLoop {
 public:
  static constexpr std::int64_t kNanosPerPass = 5000;
  // A full typed-ahead buffer and one more.
  static constexpr std::uint64_t kPassesInHand = KeyBuffer::kCapacity + 1;
  // A due pass later than this is a stall (a dragged window, a suspended process): it runs
  // now and the time lost is not made up.
  static constexpr std::int64_t kMaxLateNanos = 4'000'000;
  // While passes keep being late (a speed whose steps cost more than their time), the events
  // are still looked at this often.
  static constexpr std::int64_t kLookEveryNanos = 1'000'000;

  enum class Result : std::uint8_t {
    kEnded,
    // The game waits on input and no event can come any more.
    kStarved,
  };

  HostLoop(Machine& machine, HostClock& clock, HostEvents& events)
      : machine_(machine), clock_(clock), events_(events) {}

  // Runs until the program ends, or until the game waits on input that cannot come.
  Result Run();

  // The same loop for a host that cannot block (the page), which sleeps between calls:
  // runs what is due by now and gives when to call again (never, while the game waits on
  // input), and takes the events as they come.
  std::optional<std::int64_t> RunDue();
  void Give(const HostEvent& event) { Take(event); }
  bool Ended() const { return ended_ || machine_.NextDue().kind == Due::Kind::kEnded; }

 private:
  // The pass that real time `nanos` has reached, and the real time of pass `pass`.
  std::uint64_t PassAt(std::int64_t nanos) const;
  std::int64_t TimeOf(std::uint64_t pass) const;
  void Rebase(std::uint64_t pass, std::int64_t nanos);
  // Runs what is due by real time `nanos`, idle passes in one go, and stands there.
  void CatchUp(std::int64_t nanos);
  void Take(const HostEvent& event);
  // When the loop must next wake, if ever: for the game's due pass, or a scripted event.
  std::optional<std::int64_t> WakeTime(const Due& due);

  Machine& machine_;
  HostClock& clock_;
  HostEvents& events_;
  std::vector<HostEvent> batch_;
  bool started_ = false;
  bool paused_ = false;
  bool ended_ = false;
  std::uint64_t basePass_ = 0;
  std::int64_t baseNanos_ = 0;
  std::int64_t lastLookNanos_ = 0;
};

}  // namespace snirkel
