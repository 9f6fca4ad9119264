// Plays a whole game headless with the autopilot and prints how it went; with --idle,
// runs only main-loop passes, for counting what one pass costs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "files/saved_file.h"
#include "files/scratch_folder.h"
#include "picture/screen_picture.h"
#include "replay/recorder.h"
#include "tests/players/autopilot/autopilot.h"
#include "tests/support/headless_game.h"

namespace {

constexpr const char* kUsage =
    "usage: snirkel_autopilot_run [--speed 2..5] [--start SECONDS] [--passes N]\n"
    "       snirkel_autopilot_run --idle N\n"
    "  --speed   the key pressed in the speed menu (default 5)\n"
    "  --start   the clock at start, seconds since midnight (default 43200)\n"
    "  --passes  stop after N passes (default: no limit but 10^11)\n"
    "  --idle    type Enter, 5, Enter and Right ahead and run N passes in all: passes 5 to\n"
    "            20004 are main-loop passes with no step among them\n"
    "  --picture FILE  where it stops, save the screen as a 16-colour PNG (for the README)\n"
    "  --record FILE   write the game's replay there\n";

struct Options {
  char speed = '5';
  double start = snirkel::HeadlessHost::kNoon;
  std::uint64_t passes = 100'000'000'000ULL;
  // Zero means a whole game is played; Parse accepts no count below 1, so zero can only be this
  // default.
  std::uint64_t idle = 0;
  std::string picture;
  std::string record;
};

// The number must take up the whole text: "12x" stops at the x and "" converts nothing, so both
// fail. Forms such as "1e6" pass.
bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// Takes flags in pairs, each with its value, so a flag at the very end fails. On failure the
// options may already be partly filled in. A flag given twice keeps its last value.
bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    double number = 0;
    // A value out of range falls through the remaining branches to the last one, so a bad number
    // is refused just like an unknown flag.
    if (flag == "--speed" && std::strlen(value) == 1 && value[0] >= '2' && value[0] <= '5') {
      options.speed = value[0];
    } else if (flag == "--start" && ParseNumber(value, number) && number >= 0 && number < 86400) {
      options.start = number;
    } else if (flag == "--passes" && ParseNumber(value, number) && number >= 1) {
      // The cast drops a fraction: 2.5 becomes 2. The check for at least 1 keeps the result from
      // becoming zero.
      options.passes = static_cast<std::uint64_t>(number);
    } else if (flag == "--idle" && ParseNumber(value, number) && number >= 1) {
      options.idle = static_cast<std::uint64_t>(number);
    } else if (flag == "--picture") {
      options.picture = value;
    } else if (flag == "--record") {
      options.record = value;
    } else {
      return false;
    }
  }
  return true;
}

// The constant false lets a caller put this after || and so report an error and fail in one
// expression.
bool Said(const std::string& path, const std::string& error) {
  std::fprintf(stderr, "snirkel_autopilot_run: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

bool SavePicture(const snirkel::Screen& screen, const std::string& path) {
  std::string error;
  return snirkel::SaveScreenPicture(screen, path, error) || Said(path, error);
}

// Without a path there is nothing to save, which counts as success, so callers need not check
// whether a replay was asked for.
bool SaveReplay(const snirkel::ReplayText& replay, const std::string& path) {
  std::string error;
  return path.empty() || snirkel::SaveWholeFile(path, replay.text, error) || Said(path, error);
}

// All four keys go in before the first pass runs. The speed is fixed at 5 here whatever --speed
// says: a step comes every 20001 passes, which leaves 20000 between two steps, the passes 5 to
// 20004 of the usage text.
int RunIdle(snirkel::HeadlessGame& game, std::uint64_t passes) {
  for (snirkel::KeyText key : {snirkel::keys::kEnter, snirkel::keys::Char('5'),
                               snirkel::keys::kEnter, snirkel::keys::kRight}) {
    game.Press(key);
  }
  game.session.RunPassesOneByOne(passes);
  std::printf("ran %llu passes\n", static_cast<unsigned long long>(game.console().Passes()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    // Declared before the game, so that the folder outlives the game whose file is in it.
    const snirkel::ScratchFolder folder;
    snirkel::HeadlessGame game(folder.File("Stack.Dat"), options.start);
    // Kept in memory and written whole at the end, as the picture is.
    snirkel::ReplayText replay;
    // Optional because constructing a recorder already writes the header line; without --record
    // the replay stays empty. It keeps a reference to the replay, which is therefore declared
    // first.
    std::optional<snirkel::ReplayRecorder> recorder;
    // The watch is set before any key or pass, so the record covers the run from its start.
    if (!options.record.empty()) game.console().watch = &recorder.emplace(replay);
    // Recorded too, to show what recording costs a pass: nothing.
    if (options.idle > 0) {
      const int exitCode = RunIdle(game, options.idle);
      return SaveReplay(replay, options.record) ? exitCode : 1;
    }
    snirkel::Autopilot pilot(game, options.speed);
    // A steady clock keeps the measured time right even if the system's time is changed during the
    // run.
    const auto began = std::chrono::steady_clock::now();
    const snirkel::AutopilotOutcome outcome = pilot.Play(options.passes);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%s: %llu passes, %llu steps, %d foods, %zu level screens, %.2f s, %.3g passes/s\n",
                outcome.won ? "won" : "stopped", static_cast<unsigned long long>(outcome.passes),
                static_cast<unsigned long long>(outcome.steps), outcome.foodsEaten,
                outcome.levelsSeen.size(), seconds, static_cast<double>(outcome.passes) / seconds);
    // A game that was not won has a reason here, since Play sets one before it returns if none was
    // set earlier.
    if (!outcome.won) std::printf("%s\n", outcome.failure.c_str());
    // Must come before the save, as it adds the replay's last line; the recorder drops whatever
    // comes after it.
    if (recorder) recorder->End(game.console().Passes(), game.session.ExitCode());
    // A lost game's replay and picture are saved too; the result of the game only decides the exit
    // code afterwards. If the replay fails to save, the picture is not tried.
    if (!SaveReplay(replay, options.record)) return 1;
    if (!options.picture.empty() && !SavePicture(game.screen(), options.picture)) return 1;
    return outcome.won ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "snirkel_autopilot_run: %s\n", error.what());
    return 1;
  }
}
