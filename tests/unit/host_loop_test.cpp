// The host loop on a fake clock, fake events and a fake game: which passes run at each
// wake-up, when the steps come, and the pass at which each key is taken.
#include "host/host_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace snirkel::testing {
namespace {

constexpr std::int64_t kMicro = 1000;
constexpr std::int64_t kMilli = 1000 * kMicro;

struct FakeClock : HostClock {
  std::int64_t now = 0;
  std::int64_t Nanos() override { return now; }
};

// Waits on input until the first key, then steps every speedDelay + 1 passes; takes one
// waiting key a pass.
struct FakeGame : Machine {
  FakeGame(FakeClock& clock, std::int64_t speedDelay) : clock(clock), speedDelay(speedDelay) {}

  std::uint64_t Passes() const override { return passes; }
  Due NextDue() const override {
    if (ended) return Due::Ended();
    if (!buffer.empty()) return Due::TakesKey();
    if (!playing) return Due::OnInput();
    return Due::AtPass(passes + static_cast<std::uint64_t>(speedDelay - idle) + 1);
  }
  bool InPlay() const override { return playing; }
  void RunRoutine() override {
    ++passes;
    ++idle;
    if (!buffer.empty()) {
      buffer.pop_front();
      keysTaken.push_back(passes);
      if (!playing) {
        playing = true;
        idle = 0;
        return;
      }
    }
    if (playing && idle > speedDelay) {
      steps.push_back(passes);
      stepMicros.push_back(clock.now / kMicro);
      idle = 0;
    }
  }
  void RunIdle(std::uint64_t n) override {
    const Due due = NextDue();
    if (due.kind == Due::Kind::kAtPass && passes + n >= due.pass) {
      faults.push_back("idle past the due pass at pass " + std::to_string(passes));
    }
    if (due.kind == Due::Kind::kTakesKey) faults.push_back("idle with a key waiting");
    passes += n;
    idle += static_cast<std::int64_t>(n);
  }
  void PushKey(KeyText key) override {
    if (buffer.size() < KeyBuffer::kCapacity) buffer.push_back(key);
  }
  void End(int code) override {
    ended = true;
    exitCode = code;
  }

  FakeClock& clock;
  std::int64_t speedDelay;
  bool playing = false;
  std::int64_t idle = 0;
  std::uint64_t passes = 0;
  std::deque<KeyText> buffer;
  bool ended = false;
  int exitCode = -1;
  std::vector<std::uint64_t> keysTaken;
  std::vector<std::uint64_t> steps;
  std::vector<std::int64_t> stepMicros;
  std::vector<std::string> faults;
};

struct Timed {
  std::int64_t nanos;
  HostEvent event;
};

HostEvent Key(std::int64_t nanos) {
  return {HostEvent::Kind::kKey, keys::kUp, 0, nanos, std::nullopt};
}
HostEvent KeyAtPass(std::uint64_t pass) {
  return {HostEvent::Kind::kKey, keys::kUp, 0, 0, pass};
}
HostEvent Other(HostEvent::Kind kind, std::int64_t nanos) {
  return {kind, {}, 0, nanos, {}};
}

// Live events at their times, scripted ones at their passes; one wait may oversleep.
struct FakeEvents : HostEvents {
  FakeEvents(FakeClock& clock, const FakeGame& game) : clock(clock), game(game) {}

  void Playing(bool inPlay) override { playing += inPlay ? 'P' : '-'; }
  bool Wait(std::optional<std::int64_t> until, std::vector<HostEvent>& out) override {
    wakePasses.push_back(game.passes);
    std::int64_t target = until.value_or(std::numeric_limits<std::int64_t>::max());
    if (stallAt && until && *until >= *stallAt) {
      target += stallFor;
      stallAt.reset();
    }
    if (!live.empty() && live.front().nanos <= target) {
      clock.now = std::max(clock.now, live.front().nanos);
      while (!live.empty() && live.front().nanos == clock.now) {
        out.push_back(live.front().event);
        live.pop_front();
      }
    } else if (until) {
      clock.now = target;
    }
    return !live.empty();
  }
  std::optional<std::uint64_t> NextPass() override {
    if (scripted.empty()) return std::nullopt;
    return scripted.front().pass;
  }
  void TakeAt(std::uint64_t pass, std::vector<HostEvent>& out) override {
    while (!scripted.empty() && scripted.front().pass == pass) {
      out.push_back(scripted.front());
      scripted.pop_front();
    }
  }

  FakeClock& clock;
  const FakeGame& game;
  std::deque<Timed> live;
  std::deque<HostEvent> scripted;
  std::optional<std::int64_t> stallAt;
  std::int64_t stallFor = 0;
  std::vector<std::uint64_t> wakePasses;
  std::string playing;  // what each wait was told: P in play, - not
};

struct Row {
  std::string name;
  std::int64_t speedDelay;
  std::vector<Timed> live;
  std::vector<HostEvent> scripted;
  // The wait that should end at or after `stallAt` ends `stallFor` late.
  std::optional<std::int64_t> stallAt;
  std::int64_t stallFor;
  std::int64_t endAt;
  // Expected:
  std::vector<std::uint64_t> wakePasses;
  std::vector<std::uint64_t> keysTaken;
  std::vector<std::uint64_t> steps;
  std::vector<std::int64_t> stepMicros;
};

// At 5 microseconds a pass, pass p is due at 5p microseconds until a pause or a stall moves
// the mapping; "speed 5" steps every 20001 passes, 100.005 ms.
TEST(HostLoop, RunsPassesWhenDueAndSleepsBetween) {
  using K = HostEvent::Kind;
  // clang-format off
  const std::vector<Row> rows = {
      {"play: one wake-up a step, none on the title", 20000,
       {{1 * kMilli, Key(1 * kMilli)}}, {}, {}, 0, 350 * kMilli,
       // The key at 1 ms: the count has reached 200, so pass 201 takes it.
       {0, 201, 20202, 40203, 60204}, {201}, {20202, 40203, 60204}, {101010, 201015, 301020}},
      {"a turn between steps is taken at the pass its time maps to", 20000,
       {{1 * kMilli, Key(1 * kMilli)}, {150 * kMilli, Key(150 * kMilli)}}, {}, {}, 0,
       250 * kMilli,
       {0, 201, 20202, 30001, 40203}, {201, 30001}, {20202, 40203}, {101010, 201015}},
      {"a full buffer typed at once is taken in one burst, one key a pass", 20000,
       [] {
         std::vector<Timed> live = {{1 * kMilli, Key(1 * kMilli)}};
         for (int i = 0; i < 15; ++i) live.push_back({150 * kMilli, Key(150 * kMilli)});
         return live;
       }(),
       {}, {}, 0, 250 * kMilli,
       {0, 201, 20202, 30015, 40203},
       {201, 30001, 30002, 30003, 30004, 30005, 30006, 30007, 30008, 30009, 30010, 30011, 30012,
        30013, 30014, 30015},
       {20202, 40203}, {101010, 201015}},
      {"a stall of 200 ms is not made up", 20000,
       {{1 * kMilli, Key(1 * kMilli)}}, {}, 100 * kMilli, 200 * kMilli, 450 * kMilli,
       {0, 201, 20202, 40203}, {201}, {20202, 40203}, {301010, 401015}},
      {"a pause stands still and goes on where it stopped", 20000,
       {{1 * kMilli, Key(1 * kMilli)},
        {150 * kMilli, Other(K::kPause, 150 * kMilli)},
        {1150 * kMilli, Other(K::kResume, 1150 * kMilli)}},
       {}, {}, 0, 1250 * kMilli,
       // Paused at pass 30000 with 10203 passes left to the step: 51.015 ms after the resume.
       // The pause's wait ends at the resume, the next at the step.
       {0, 201, 20202, 30000, 30000, 40203}, {201}, {20202, 40203}, {101010, 1201015}},
      {"speed 1 steps every pass", 0,
       {{1 * kMilli, Key(1 * kMilli)}}, {}, {}, 0, 1022 * kMicro,
       {0, 201, 202, 203, 204}, {201}, {202, 203, 204}, {1010, 1015, 1020}},
      {"scripted keys are taken exactly at their passes", 20000,
       {}, {KeyAtPass(1000), KeyAtPass(30000)}, {}, 0, 250 * kMilli,
       {0, 1001, 21002, 30001, 41003}, {1001, 30001}, {21002, 41003}, {105010, 205015}},
      {"waiting on input, nothing wakes", 20000,
       {}, {}, {}, 0, 10'000 * kMilli,
       {0}, {}, {}, {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeClock clock;
    FakeGame game(clock, row.speedDelay);
    FakeEvents events(clock, game);
    events.live.assign(row.live.begin(), row.live.end());
    events.live.push_back({row.endAt, Other(HostEvent::Kind::kEnd, row.endAt)});
    events.live.back().event.exitCode = 130;
    events.scripted.assign(row.scripted.begin(), row.scripted.end());
    events.stallAt = row.stallAt;
    events.stallFor = row.stallFor;

    HostLoop loop(game, clock, events);
    EXPECT_EQ(loop.Run(), HostLoop::Result::kEnded);
    EXPECT_EQ(game.exitCode, 130);
    EXPECT_EQ(events.wakePasses, row.wakePasses);
    EXPECT_EQ(game.keysTaken, row.keysTaken);
    EXPECT_EQ(game.steps, row.steps);
    EXPECT_EQ(game.stepMicros, row.stepMicros);
    EXPECT_EQ(game.faults, std::vector<std::string>{});
  }
}

// The host hears from the game whether a tone may come, not from the passes it is asked
// for: waiting on the first key is out of play; a pause is out of play until the resume.
TEST(HostLoop, TellsEachWaitWhetherTheGameIsInPlay) {
  using K = HostEvent::Kind;
  FakeClock clock;
  FakeGame game(clock, 20000);
  FakeEvents events(clock, game);
  events.live = {{1 * kMilli, Key(1 * kMilli)},
                 {150 * kMilli, Other(K::kPause, 150 * kMilli)},
                 {1150 * kMilli, Other(K::kResume, 1150 * kMilli)},
                 {1250 * kMilli, Other(K::kEnd, 1250 * kMilli)}};
  HostLoop loop(game, clock, events);
  EXPECT_EQ(loop.Run(), HostLoop::Result::kEnded);
  EXPECT_EQ(events.wakePasses, (std::vector<std::uint64_t>{0, 201, 20202, 30000, 30000, 40203}));
  EXPECT_EQ(events.playing, "-PP-PP");
}

TEST(HostLoop, ReturnsWhenTheGameWaitsOnInputThatCannotCome) {
  FakeClock clock;
  FakeGame game(clock, 20000);
  FakeEvents events(clock, game);
  HostLoop loop(game, clock, events);
  EXPECT_EQ(loop.Run(), HostLoop::Result::kStarved);
  EXPECT_EQ(events.wakePasses, std::vector<std::uint64_t>{0});
  EXPECT_EQ(game.passes, 0u);
}

}  // namespace
}  // namespace snirkel::testing
