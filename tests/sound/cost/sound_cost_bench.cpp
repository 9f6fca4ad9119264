// What the sound costs, measured (not a test: `build/release/snirkel_sound_bench`): the
// program's wake-ups a second (all its threads) and the CPU of the program and of the
// sound server's processes, on the title after the quiet spell and in play, for each
// server and driver, beside the same game with --nosound in the same run (the floor: what
// the game costs with no sound at all). The recorder is off: it is the tests', not a
// player's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/sound/sound_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kSpan = 20s;

// Each thread's switches by its name, for where the wake-ups are.
std::map<std::string, long> ThreadSwitches(pid_t pid) {
  std::map<std::string, long> threads;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "status");
    std::string line, name;
    long total = 0;
    while (std::getline(in, line)) {
      if (line.starts_with("Name:")) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
    threads[name] += total;
  }
  return threads;
}

long Switches(const std::map<std::string, long>& threads) {
  long total = 0;
  for (const auto& [name, switches] : threads) total += switches;
  return total;
}

long Ticks(pid_t pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream in(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15; ++i) {
    in >> field;
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return ticks;
}

struct Sample {
  std::map<std::string, long> threads;
  long program = 0, server = 0;
  SteadyTime at;
};

class SoundCost : public SoundTest {
 protected:
  Sample Take() {
    Sample s{ThreadSwitches(game_->Pid()), Ticks(game_->Pid()), 0,
             std::chrono::steady_clock::now()};
    for (pid_t pid : server_->Pids()) s.server += Ticks(pid);
    return s;
  }
  struct Cost {
    double wakeUps, program, server;  // a second; % of a core
  };
  Cost Measure(const char* what) {
    const Sample a = Take();
    std::this_thread::sleep_for(kSpan);
    const Sample b = Take();
    const double seconds = Millis(a.at, b.at) / 1000;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const Cost cost{static_cast<double>(Switches(b.threads) - Switches(a.threads)) / seconds,
                    static_cast<double>(b.program - a.program) / tick / seconds * 100,
                    static_cast<double>(b.server - a.server) / tick / seconds * 100};
    std::printf("%-22s %-16s wake-ups %6.1f/s  CPU program %5.2f%%  server %5.2f%%\n",
                GetParam().name, what, cost.wakeUps, cost.program, cost.server);
    std::string threads;
    for (const auto& [name, switches] : b.threads) {
      const auto before = a.threads.find(name);
      char part[64];
      std::snprintf(
          part, sizeof part, "  %s %.1f", name.c_str(),
          static_cast<double>(switches - (before == a.threads.end() ? 0 : before->second)) /
              seconds);
      threads += part;
    }
    std::printf("%-22s %-16s by thread:%s\n", "", "", threads.c_str());
    return cost;
  }
  Launch Game(std::vector<std::string> args) {
    Launch launch{.environment = GameEnvironment()};
    launch.command.insert(launch.command.end(), args.begin(), args.end());
    return launch;
  }
};

TEST_P(SoundCost, OnTheTitleAndInPlayBesideNoSound) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  ASSERT_NO_FATAL_FAILURE(StartServer());
  recorder_.reset();
  const std::string replay = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/win.replay";
  ASSERT_NO_FATAL_FAILURE(StartGame(Game({})));
  ASSERT_TRUE(Shows(Golden("title")));
  std::this_thread::sleep_for(5s);  // past the quiet spell
  Measure("title");
  Cost play[2];
  for (const bool sound : {true, false}) {
    std::vector<std::string> args = {"--replay", replay};
    if (!sound) args.push_back("--nosound");
    ASSERT_NO_FATAL_FAILURE(StartGame(Game(args)));
    std::this_thread::sleep_for(3s);  // into level 1's play
    play[sound ? 0 : 1] = Measure(sound ? "play" : "play, --nosound");
  }
  std::printf("%-22s %-16s wake-ups %+6.1f/s  CPU program + server %+5.2f%%\n", GetParam().name,
              "sound's cost", play[0].wakeUps - play[1].wakeUps,
              play[0].program + play[0].server - play[1].program - play[1].server);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Servers, SoundCost, ::testing::Values(
    // The program's own choice: the server's stream, corked between tones.
    Setup{"PulseAudio", ServerKind::kPulseAudio, nullptr},
    Setup{"PipeWireAsChosen", ServerKind::kPipeWire, nullptr},
    // SDL's drivers, named: the way before, and where no server answers.
    Setup{"SdlPulseAudio", ServerKind::kPulseAudio, "pulseaudio"},
    Setup{"AlsaThroughPulseAudio", ServerKind::kPulseAudio, "alsa"},
    Setup{"SdlPipeWire", ServerKind::kPipeWire, "pipewire"},
    Setup{"PipeWireThroughPulse", ServerKind::kPipeWire, "pulseaudio"}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace snirkel::testing
