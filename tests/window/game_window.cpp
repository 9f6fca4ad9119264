/*
 * Plays the game in its real window and checks pictures that may last only a single step.
 * PlayFirstStep starts new games until one is usable; in each, PlayFirstMove goes through the
 * menus, types the arrow without waiting and lets Sees judge captures while the game is stopped.
 * The count of games ties the parts together: it names the state folder, which also serves as the
 * mark in the game's environment and as the place where the checkpoint is read. StartDisplay must
 * come before any game.
 */
#include "tests/window/game_window.h"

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
constexpr int kGreen = 2;

// The start cell is green, with no food and no checkpoint square. PlayFirstMove also uses this
// picture to tell that the arrow key has not taken effect yet.
Screen DrawnPlayfield() {
  return Playfield({{kStartCell, kGreen}}, std::nullopt, false);
}

// Stops the process and waits (a little) until it stands still; false if it is not there
// to stop.
bool HoldStill(pid_t pid) {
  // kill returns once the signal is sent, which may be before the process has stopped, hence the
  // polling below.
  if (kill(pid, SIGSTOP) != 0) return false;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const auto end = std::chrono::steady_clock::now() + 1s;
  do {
    // The state follows the name in parentheses, which may itself hold blanks.
    const std::string text = ReadFile(stat);
    // Searching from the end copes with parentheses in the name: in "42 (a) b) S 1" the last one
    // is found, and the state letter stands two characters on.
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') {
      return true;
    }
    std::this_thread::sleep_for(100us);
  } while (std::chrono::steady_clock::now() < end);
  // Still true when no stop was seen in time: the signal was sent, so the caller has to send
  // SIGCONT.
  return true;
}

bool SomeProcessCarries(const std::string& entry) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    // A process that has ended or may not be read gives an empty string and so cannot match.
    std::ifstream in(process.path() / "environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(in), {}};
    std::size_t begin = 0;
    for (std::size_t end; (end = environment.find('\0', begin)) != std::string::npos;
         begin = end + 1) {
      // Whole entries are compared, so a mark ending in "state1" does not match one ending in
      // "state10".
      if (environment.compare(begin, end - begin, entry) == 0) return true;
    }
  }
  return false;
}

}  // namespace

void GameWindow::StartDisplay(int width, int height) {
  ASSERT_NO_FATAL_FAILURE(DesktopSession::StartDisplay(width, height));
  minimiser_ = std::make_unique<Minimiser>(display_->Name());
  ASSERT_TRUE(minimiser_->Connected());
}

void GameWindow::StartGame() {
  // Each game's drive is its own, so no checkpoint file of an earlier game is read.
  const std::string stateHome = temp_.File("state" + std::to_string(games_ + 1));
  // The base class raises games_ during this call, so the folder is named with games_ + 1
  // beforehand and StateHome() gives the same path afterwards.
  ASSERT_NO_FATAL_FAILURE(
      DesktopSession::StartGame({{"XDG_STATE_HOME", stateHome}, {kGameMark, stateHome}}));
  // A placement left by a resized window of the previous game must not be applied to the new one.
  at_ = {};
}

std::unique_ptr<ChildProcess> GameWindow::StartTyping(const std::vector<std::string>& keys) {
  std::vector<std::string> command = {"/usr/bin/xdotool", "key", "--window",
                                      std::to_string(window_)};
  command.insert(command.end(), keys.begin(), keys.end());
  return std::make_unique<ChildProcess>(command, EnvironmentChanges{{"DISPLAY", display_->Name()}},
                                        temp_.File("xdotool.log"));
}

::testing::AssertionResult GameWindow::Sees(const Judge& judge, std::chrono::milliseconds timeout,
                                            Hold hold) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::string wrong = "the window could not be read";
  do {
    const bool held = hold == Hold::kGameStill && HoldStill(game_->Pid());
    const std::optional<Picture> shown = x_->Capture(window_);
    // Judged before the game is resumed, so a slow comparison costs it no steps.
    if (shown) wrong = judge(*shown);
    // Resumed before any return, so neither outcome leaves the game stopped; the pause below then
    // lets it move on between looks.
    if (held) kill(game_->Pid(), SIGCONT);
    if (shown && wrong.empty()) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(2ms);
  } while (std::chrono::steady_clock::now() < end);
  return ::testing::AssertionFailure() << wrong;
}

void GameWindow::ReachPlayfield() {
  // Each key waits for the picture of the screen that takes it, so none is typed too early.
  ASSERT_TRUE(Shows(TitleScreen()));
  Type({"Return"});
  ASSERT_TRUE(Shows(MenuScreen()));
  Type({"5"});
  ASSERT_TRUE(Shows(LevelScreen(1)));
  Type({"Return"});
  ASSERT_TRUE(Shows(DrawnPlayfield())) << "the playfield before the first arrow key";
}

void GameWindow::PlayFirstMove(const std::string& arrow, Cell& food,
                               std::optional<std::string>& missed) {
  ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
  // Waiting for xdotool to exit could use up the single step for which the first move is shown.
  std::unique_ptr<ChildProcess> typing = StartTyping({arrow});
  std::optional<Cell> shown;
  std::string firstWrong;
  missed.reset();
  ASSERT_TRUE(Sees(
      [&](const Picture& picture) -> std::string {
        if (Differences(DrawnPlayfield(), picture, at_).empty()) {
          return "the first arrow key had no effect";
        }
        // The food's place is not known beforehand, so it is taken from the picture itself and
        // painted into the expected one.
        shown = FoodShown(picture, at_);
        if (!shown) return "no food shown after the first arrow key";
        const std::string wrong = Differences(StraightRun(arrow, 0, *shown), picture, at_);
        if (wrong.empty()) return "";
        if (firstWrong.empty()) firstWrong = wrong;
        // The snake may have moved on already. If the first picture shows step 3, step 0 fails and
        // is noted, 1 and 2 fail, and 3 matches: the picture is accepted, but the move counts as
        // missed.
        for (int steps = 1; steps <= kStepsLooked; ++steps) {
          if (Differences(StraightRun(arrow, steps, *shown), picture, at_).empty()) {
            missed = firstWrong;
            return "";
          }
        }
        return wrong;
      },
      2s, Hold::kGameStill))
      << "the first move " << arrow;
  EXPECT_EQ(typing->WaitExit(kPatience), 0);
  // Sees succeeds only on paths that have found the food, so the value is present here.
  food = *shown;
}

void GameWindow::PlayFirstStep(const std::string& arrow, const std::function<bool(Cell)>& inTheWay,
                               Playing& playing) {
  int misses = 0;
  std::optional<std::string> missed;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlayFirstMove(arrow, playing.food, missed));
    misses += missed.has_value();
    if (!missed && !inTheWay(playing.food)) {
      const std::optional<GameState> first = AwaitCheckpoint();
      ASSERT_TRUE(first) << "no checkpoint file in " << WindowsFolder();
      playing.checkpoint = *first;
      return;
    }
    // This game must be gone before the next attempt, which replaces game_ and window_.
    ASSERT_EQ(CloseGame(), 0);
  }
  // missed describes the last attempt alone, because PlayFirstMove resets it. With 2 misses in 6
  // games, the food was in the way in the other 4.
  FAIL() << "in " << kAttempts << " games the first move went by unseen " << misses
         << " times, and the food lay in the way the other times"
         << (missed ? "; the last time the first picture after the key differed thus:\n" + *missed
                    : "");
}

std::optional<GameState> GameWindow::AwaitCheckpoint(
    const std::function<bool(const GameState&)>& wanted, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    // Read twice alike, so as not to take a file the game is halfway through rewriting.
    const std::string bytes = ReadFile(CheckpointFile());
    GameState state;
    // The checks run from left to right, so wanted sees only a state whose fields were read
    // without an error.
    if (!bytes.empty() && bytes == ReadFile(CheckpointFile()) &&
        ReadCheckpointFields(bytes, state) == nullptr && wanted(state)) {
      return state;
    }
    std::this_thread::sleep_for(2ms);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

void GameWindow::RemoveWindowsFolderBetweenSteps() {
  const std::string before = ReadFile(CheckpointFile());
  ASSERT_FALSE(before.empty()) << "no checkpoint yet";
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (ReadFile(CheckpointFile()) == before) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the game wrote no checkpoint";
    std::this_thread::sleep_for(1ms);
  }
  // The step that wrote it ends within microseconds; the next is 0.1 s away.
  std::this_thread::sleep_for(10ms);
  const std::string gone = WindowsFolder() + ".gone";
  // Renaming takes the whole folder away in one go; remove_all alone would delete it piece by
  // piece while the game might be writing.
  std::filesystem::rename(WindowsFolder(), gone);
  std::filesystem::remove_all(gone);
}

::testing::AssertionResult GameWindow::LeftNothingBehind() {
  // StateHome() follows games_, so only processes of the latest game are looked for.
  const std::string mark = std::string(kGameMark) + "=" + StateHome();
  const auto end = std::chrono::steady_clock::now() + kPatience;
  bool windowLeft = true, processLeft = true;
  do {
    windowLeft = x_->Where(window_).has_value();
    processLeft = SomeProcessCarries(mark);
    // Both must be gone in the same look, since the window can vanish before the process has
    // ended.
    if (!windowLeft && !processLeft) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
  return ::testing::AssertionFailure()
         << (windowLeft ? "the window is still on the display; " : "")
         << (processLeft ? "a process the game started lives on" : "");
}

}  // namespace snirkel::testing
