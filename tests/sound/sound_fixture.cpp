/*
 * Runs a sound test's processes around one server: the server starts first, then a recorder on its
 * sink's monitor, then the game with the environment that finds that server. Checkpoint writes
 * tell when the snake eats and the recording tells what sounded, both on the steady clock, so the
 * two can be compared. The server can be paused or killed while the game plays on, and teardown
 * takes everything down with the server last.
 */
#include "tests/sound/sound_fixture.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tests/sound/pipewire_server.h"
#include "tests/sound/pulseaudio_server.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// The head in a straight line to the food, at most `steps` cells on: it eats within that
// many steps unless it turns.
bool HeadsForFood(const GameState& s, int steps) {
  // The bound is inclusive and the food must lie strictly ahead: with 5 steps, food exactly 5
  // cells on counts, while food in the head's own cell or behind it does not.
  const int reach = steps * kCell;
  if (s.heading == heading::kRight)
    return s.headY == s.foodY && s.foodX > s.headX && s.foodX - s.headX <= reach;
  if (s.heading == heading::kLeft)
    return s.headY == s.foodY && s.headX > s.foodX && s.headX - s.foodX <= reach;
  if (s.heading == heading::kDown)
    return s.headX == s.foodX && s.foodY > s.headY && s.foodY - s.headY <= reach;
  if (s.heading == heading::kUp)
    return s.headX == s.foodX && s.headY > s.foodY && s.headY - s.foodY <= reach;
  return false;
}

}  // namespace

double Millis(SteadyTime a, SteadyTime b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void SoundTest::TearDown() {
  // The game first, so that what it says of the server's end is not taken for a fault.
  game_.reset();
  checkpoints_.reset();
  recorder_.reset();
  if (!server_) return;
  // Taken while the server object still exists, since the search for leftover processes needs it
  // after the reset.
  const std::string mark = server_->Mark();
  server_.reset();
  EXPECT_FALSE(SomeProcessCarries(mark)) << "a process of the sound server lives on";
}

void SoundTest::MakeServer() {
  const std::string folder = temp_.File("sound");
  if (GetParam().server == ServerKind::kPulseAudio) {
    server_ = std::make_unique<PulseAudioServer>(folder);
  } else {
    server_ = std::make_unique<PipeWireServer>(folder);
  }
}

void SoundTest::StartServer() {
  // A server already made is kept, so a test can call MakeServer() first and prepare it before the
  // start.
  if (!server_) MakeServer();
  std::string error;
  ASSERT_TRUE(server_->Start(error)) << error;
  StartRecorder();
}

EnvironmentChanges SoundTest::GameEnvironment() const {
  EnvironmentChanges environment = server_->ClientEnvironment();
  if (GetParam().driver != nullptr) {
    environment["SDL_AUDIODRIVER"] = GetParam().driver;
  } else {
    // An empty value unsets the variable, so a driver named in the tester's own environment cannot
    // replace the program's own choice.
    environment["SDL_AUDIODRIVER"] = std::nullopt;
  }
  return environment;
}

void SoundTest::WatchReplay(const std::string& name) {
  // Made first, so that its first write is seen too.
  std::filesystem::create_directories(WindowsFolder());
  checkpoints_ = std::make_unique<CheckpointWatch>(CheckpointFile());
  ASSERT_TRUE(checkpoints_->Watching()) << WindowsFolder();
  Launch launch{.command = {SNIRKEL_BINARY, "--replay",
                            std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/" + name,
                            "--state-dir", StateFolder()},
                .environment = GameEnvironment(),
                .keepDrive = true};
  ASSERT_NO_FATAL_FAILURE(StartGame(launch));
}

void SoundTest::StopServerAroundAnEat(std::chrono::milliseconds time, SteadyTime& stopped,
                                      SteadyTime& continued) {
  constexpr int kTries = 5;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // Only a write newer than this count may trigger the stop; after a failed try, the last state
    // seen could be out of date.
    const std::size_t seen = Writes().size();
    ASSERT_TRUE(AwaitCheckpoints(
        [&](const std::vector<CheckpointWrite>& writes) {
          return writes.size() > seen && writes.back().state &&
                 HeadsForFood(*writes.back().state, 5);
        },
        60s))
        << "the snake never headed for the food";
    stopped = std::chrono::steady_clock::now();
    server_->Stop();
    std::this_thread::sleep_for(time);
    server_->Continue();
    continued = std::chrono::steady_clock::now();
    const std::vector<Eat> eats = EatsIn(Writes());
    // The eat must fall strictly inside the pause: for a stop from 1000 to 1500 ms, one at 1300
    // ends the search and one at 1520 leads to another try.
    if (std::any_of(eats.begin(), eats.end(),
                    [&](const Eat& e) { return e.at > stopped && e.at < continued; })) {
      return;
    }
  }
  FAIL() << "in " << kTries << " stops of " << time.count() << " ms the snake ate nothing";
}

void SoundTest::KillAndRestartServer(SteadyTime& back) {
  server_->Kill();
  // This drops the old recording, so a test that needs it calls RecordedPast() before the kill.
  recorder_.reset();
  std::string error;
  ASSERT_TRUE(server_->Start(error)) << error;
  back = std::chrono::steady_clock::now();
  StartRecorder();
}

void SoundTest::StartRecorder() {
  std::string error;
  ++recordings_;
  const std::string name = "recording" + std::to_string(recordings_);
  recorder_ = std::make_unique<MonitorRecorder>(
      server_->ClientEnvironment(), std::string(kSinkName) + ".monitor",
      server_->File(name + ".fifo"), server_->File(name + ".log"));
  ASSERT_TRUE(recorder_->AwaitStart(10s, error)) << error;
}

Recording SoundTest::RecordedPast(SteadyTime time) {
  // Not an ASSERT, which cannot be used in a function that returns a value; on a timeout the
  // caller still gets what was recorded.
  EXPECT_TRUE(recorder_->AwaitRecordedPast(time, 10s)) << "the recording stopped";
  return recorder_->Take();
}

}  // namespace snirkel::testing
