/*
 * Runs the real program on a private display, sends it keys and checks its pictures and files.
 * StartDisplay must come before a StartGame that awaits a window, since the window is found
 * through x_; typing, capturing and closing then act on window_. Picture checks go through the
 * loop in Watch, and checkpoint checks poll the file in the same way until a deadline. The helpers
 * that play build on each other: ReachPlayfield, then PlayFirstMove, then PlayFirstStep, which
 * starts new games until one is usable.
 */
#include "tests/window/window_fixture.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "game/checkpoint_file.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// Every process the game starts inherits this mark, so that one outliving it can be found.
constexpr const char* kGameMark = "SNIRKEL_WINDOW_TEST_GAME";
constexpr int kAttempts = 6;

// Level 1 before the first arrow key: the head on the start cell, no food yet.
Picture DrawnPlayfield() {
  return Golden("layout-1");
}

}  // namespace

// The server comes first because each later client needs its name. A failed ASSERT only leaves
// this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop there too.
void WindowTest::StartDisplay(const DisplayOptions& options) {
  std::string error;
  display_ = std::make_unique<VirtualDisplay>(temp_.File("xvfb.log"), error, options.width,
                                              options.height, options.depth);
  ASSERT_FALSE(display_->Name().empty()) << error << "\n" << ReadFile(temp_.File("xvfb.log"));
  x_ = std::make_unique<XClient>(display_->Name());
  ASSERT_TRUE(x_->Connected()) << "cannot connect to " << display_->Name();
  minimiser_ = std::make_unique<Minimiser>(display_->Name());
  ASSERT_TRUE(minimiser_->Connected());
  xdotool_ = std::make_unique<Xdotool>(display_->Name(), temp_.File("xdotool.log"));
  if (!options.windowManager) return;
  // evilwm wants a font by name; the server's built-in one will do.
  windowManager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/evilwm", "-fn", "fixed"},
      EnvironmentChanges{{"DISPLAY", display_->Name()}}, temp_.File("wm.log"));
  ASSERT_TRUE(x_->WaitForWindowManager(kPatience)) << ReadFile(temp_.File("wm.log"));
}

Judge AtSomeStep(const std::function<Picture(int steps)>& screenAfter, int first,
                 const Placement& at) {
  // Captures by copy, so the judge stays valid after the arguments are gone. With first = 3 it
  // tries steps 3 to 18; if none fits, it describes the difference from step 3.
  return [=](const Picture& picture) {
    for (int steps = first; steps < first + kStepsLooked; ++steps) {
      if (Differences(screenAfter(steps), picture, at).empty()) return std::string();
    }
    return "after step " + std::to_string(first) +
           " or the next ones: " + Differences(screenAfter(first), picture, at);
  };
}

// The head moves 11 along one axis per step, so adding both axes counts steps across a turn: 22
// right and 11 down of the start is 33 / 11 = 3. It holds for moves right and down only, as a move
// left or up would subtract.
int StepsAt(const GameState& state) {
  return (state.headX - kStartCell.x + state.headY - kStartCell.y) / 11;
}

void WindowTest::StartGame(const Launch& launch) {
  // Counted before anything else because GameLog() is built from games_, and both the log and the
  // mark below must belong to the new game.
  ++games_;
  if (!launch.keepDrive) {
    std::error_code ignored;
    std::filesystem::remove_all(DriveFolder(), ignored);
  }
  EnvironmentChanges environment{
      {"DISPLAY", display_ ? std::optional(display_->Name()) : std::nullopt},
      {"XDG_STATE_HOME", StateHome()},
      {"SDL_AUDIODRIVER", "dummy"},
      {"SDL_VIDEODRIVER", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
      {kGameMark, GameLog()}};
  // Applied last so that a launch can replace any of the fixture's own settings.
  for (const auto& [name, value] : launch.environment) environment[name] = value;
  game_ = std::make_unique<ChildProcess>(launch.command, environment, GameLog());
  ASSERT_TRUE(game_->Started()) << "cannot start " << launch.command.at(0);
  // A new window shows the screen at scale 1 from its corner, whatever a test set for the game
  // before.
  at_ = {};
  // A launch that awaits no window needs no display, and window_ keeps its former value.
  if (!launch.awaitWindow) return;
  ASSERT_TRUE(x_) << "no display started";
  const std::optional<WindowId> window = x_->WaitForWindow(launch.windowTitle, kPatience);
  ASSERT_TRUE(window) << "no window came up; the program said:\n" << ReadFile(GameLog());
  window_ = *window;
}

std::optional<int> WindowTest::CloseGame() {
  x_->RequestClose(window_);
  return game_->WaitExit(kPatience);
}

void WindowTest::Type(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--window", std::to_string(window_)};
  args.insert(args.end(), keys.begin(), keys.end());
  const std::string said = xdotool_->Run(args, kPatience);
  // A key that ends the program can take the window with it before its release is sent.
  if (said.find("BadWindow") != std::string::npos && game_ && game_->WaitExit(kPatience)) return;
  EXPECT_EQ(said, "");
}

// The caller owns the running process and should wait for its exit, as PlayFirstMove does, before
// relying on the keys having been sent.
std::unique_ptr<ChildProcess> WindowTest::StartTyping(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--window", std::to_string(window_)};
  args.insert(args.end(), keys.begin(), keys.end());
  return xdotool_->Start(args);
}

void WindowTest::ResizeWindow(int width, int height) {
  EXPECT_EQ(xdotool_->Run({"windowsize", std::to_string(window_), std::to_string(width),
                           std::to_string(height)},
                          kPatience),
            "");
}

void WindowTest::MoveWindow(int x, int y) {
  EXPECT_EQ(
      xdotool_->Run({"windowmove", std::to_string(window_), std::to_string(x), std::to_string(y)},
                    kPatience),
      "");
}

::testing::AssertionResult WindowTest::Watch(const Judge& judge, std::chrono::milliseconds time,
                                             Hold hold, Until until) {
  // One loop serves both questions: kRight succeeds at the first right picture and fails when time
  // runs out, kWrong fails at the first wrong one and succeeds when time runs out. The window is
  // looked at least once, however short the time.
  const auto end = std::chrono::steady_clock::now() + time;
  std::string wrong = "the window could not be read";
  do {
    const bool held = hold == Hold::kGameStill && HoldStill(game_->Pid());
    const std::optional<Picture> shown = x_->Capture(window_);
    if (shown) wrong = judge(*shown);
    // Comes before the returns below, which would otherwise leave the game stopped. The judge has
    // already run by then, so the game can't step on while its picture is compared.
    if (held) kill(game_->Pid(), SIGCONT);
    const bool right = shown && wrong.empty();
    if (right && until == Until::kRight) return ::testing::AssertionSuccess();
    // A capture that failed counts as wrong here too, not just a picture the judge rejects.
    if (!right && until == Until::kWrong) return ::testing::AssertionFailure() << wrong;
    std::this_thread::sleep_for(2ms);
  } while (std::chrono::steady_clock::now() < end);
  if (until == Until::kWrong) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong;
}

::testing::AssertionResult WindowTest::Sees(const Judge& judge, std::chrono::milliseconds timeout,
                                            Hold hold) {
  return Watch(judge, timeout, hold, Until::kRight);
}

::testing::AssertionResult WindowTest::Shows(const Picture& expected, Placement at) {
  return Sees([&](const Picture& shown) { return Differences(expected, shown, at); });
}

::testing::AssertionResult WindowTest::KeepsShowing(const Picture& expected,
                                                    std::chrono::milliseconds time) {
  return Watch([&](const Picture& shown) { return Differences(expected, shown, at_); }, time,
               Hold::kNo, Until::kWrong);
}

void WindowTest::ReachPlayfield() {
  // Each screen takes its key only once it is drawn.
  ASSERT_TRUE(Shows(Golden("title")));
  Type({"Return"});
  ASSERT_TRUE(Shows(Golden("menu")));
  Type({"5"});
  ASSERT_TRUE(Shows(Golden("level-1")));
  Type({"Return"});
  ASSERT_TRUE(Shows(DrawnPlayfield())) << "the playfield before the first arrow key";
}

void WindowTest::StartPlaying(const std::string& arrow) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
  Type({arrow});
  // StartGame cleared the drive unless told to keep it, so a checkpoint here means that this
  // game's snake has stepped.
  ASSERT_TRUE(AwaitCheckpoint()) << "the snake never stepped";
}

void WindowTest::PlayFirstMove(const std::string& arrow, Cell& food,
                               std::optional<std::string>& missed) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
  // Typed in the background so that the loop below is already capturing when the key arrives;
  // waiting for xdotool first could let the first move go by.
  std::unique_ptr<ChildProcess> typing = StartTyping({arrow});
  std::optional<Cell> shown;
  std::string firstWrong;
  missed.reset();
  ASSERT_TRUE(Sees(
      [&](const Picture& picture) -> std::string {
        if (Differences(DrawnPlayfield(), picture, at_).empty()) {
          return "the first arrow key had no effect";
        }
        // The food's place isn't known beforehand, so it is read from the picture and then used to
        // build the picture expected.
        shown = FoodShown(picture, at_);
        if (!shown) return "no food shown after the first arrow key";
        const std::string wrong = Differences(StraightRun(arrow, 0, *shown), picture, at_);
        if (wrong.empty()) return "";
        // Keeps the first mismatch only. Should a later step match, this text explains how the
        // first move was missed.
        if (firstWrong.empty()) firstWrong = wrong;
        // A match with steps 1 to 16 ends the wait as a success but sets missed, so the caller
        // must look at missed before trusting that the first move was seen.
        for (int steps = 1; steps <= kStepsLooked; ++steps) {
          if (Differences(StraightRun(arrow, steps, *shown), picture, at_).empty()) {
            missed = firstWrong;
            return "";
          }
        }
        return wrong;
      },
      kPatience, Hold::kGameStill))
      << "the first move " << arrow;
  EXPECT_EQ(typing->WaitExit(kPatience), 0);
  // Sees succeeds only on paths that have set shown, so it holds a value here.
  food = *shown;
}

void WindowTest::PlayFirstStep(const std::string& arrow, const std::function<bool(Cell)>& inTheWay,
                               Playing& playing) {
  int misses = 0;
  std::optional<std::string> missed;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlayFirstMove(arrow, playing.food, missed));
    misses += missed.has_value();
    // A usable game needs both: the first move seen and the food out of the way. Otherwise the
    // game is closed and the next attempt starts with an empty drive.
    if (!missed && !inTheWay(playing.food)) {
      const std::optional<GameState> first = AwaitCheckpoint();
      ASSERT_TRUE(first) << "no checkpoint file in " << WindowsFolder();
      playing.checkpoint = *first;
      return;
    }
    ASSERT_EQ(CloseGame(), 0);
  }
  // The misses explain part of the attempts and the food the rest: 2 misses in 6 games mean 4 with
  // food in the way. missed describes the last attempt alone.
  FAIL() << "in " << kAttempts << " games the first move went by unseen " << misses
         << " times, and the food lay in the way the other times"
         << (missed ? "; the last time the first picture after the key differed thus:\n" + *missed
                    : "");
}

std::optional<GameState> WindowTest::AwaitCheckpoint(
    const std::function<bool(const GameState&)>& wanted, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    // Read twice alike, so as not to take a file the game is halfway through rewriting.
    const std::string bytes = ReadFile(CheckpointFile());
    GameState state;
    // The order matters: wanted sees only a state whose bytes were stable and whose fields were
    // read without an error, which ReadCheckpointFields reports as nullptr.
    if (!bytes.empty() && bytes == ReadFile(CheckpointFile()) &&
        ReadCheckpointFields(bytes, state) == nullptr && wanted(state)) {
      return state;
    }
    std::this_thread::sleep_for(2ms);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

void WindowTest::RemoveWindowsFolderBetweenSteps() {
  const std::string before = ReadFile(CheckpointFile());
  ASSERT_FALSE(before.empty()) << "no checkpoint yet";
  const auto end = std::chrono::steady_clock::now() + kPatience;
  // Waiting for the bytes to change ties the removal to a step just made, rather than to an
  // unknown moment between two.
  while (ReadFile(CheckpointFile()) == before) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the game wrote no checkpoint";
    std::this_thread::sleep_for(1ms);
  }
  // The step that wrote it ends within microseconds; the next is 0.1 s away.
  std::this_thread::sleep_for(10ms);
  const std::string gone = WindowsFolder() + ".gone";
  // The rename takes the folder from its path in one go, while deleting file by file could let a
  // step find it half empty.
  std::filesystem::rename(WindowsFolder(), gone);
  std::filesystem::remove_all(gone);
}

::testing::AssertionResult WindowTest::LeftNothingBehind() {
  // The log's path differs for each game, so this finds processes of the latest game and not those
  // of another.
  const std::string mark = std::string(kGameMark) + "=" + GameLog();
  const auto end = std::chrono::steady_clock::now() + kPatience;
  bool windowLeft = true, processLeft = true;
  do {
    // Both are looked at in every round, so the failure text tells what was left at the last look.
    windowLeft = x_->Where(window_).has_value();
    processLeft = SomeProcessCarries(mark);
    if (!windowLeft && !processLeft) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
  return ::testing::AssertionFailure()
         << (windowLeft ? "the window is still on the display; " : "")
         << (processLeft ? "a process the game started lives on" : "");
}

}  // namespace snirkel::testing
