// The Windows program in a real window under Wine, played as on Linux: the title pixel for
// pixel, the keys, a short game with its checkpoint file in the prefix's LOCALAPPDATA, the
// game over, the drive's Windows folder taken away in play, the window closed, F12, and
// a state folder whose lock cannot be taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_file.h"
#include "tests/window/fixture/window_fixture.h"
#include "version.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// The user's folder inside the prefix, as Wine lays it out.
std::string UserFolder() {
  const passwd* user = getpwuid(geteuid());
  return std::string(SNIRKEL_WINE_PREFIX) + "/drive_c/users/" + (user ? user->pw_name : "");
}

std::string LocalAppData() {
  return UserFolder() + "/AppData/Local";
}

// The program's state folder as it names it.
std::string WindowsStateFolder() {
  const passwd* user = getpwuid(geteuid());
  return std::string("C:\\users\\") + (user ? user->pw_name : "") + "\\AppData\\Local\\Snirkel";
}

// The lines the program said, without Windows' line ends; Wine's own are not among them.
std::vector<std::string> SaidLines(const std::string& log) {
  std::vector<std::string> lines;
  std::string line;
  for (std::istringstream in(log); std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("snirkel: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A folder no one may make a file in for as long as this lives: its rights taken away, and
// where that does not stop the user (root), made immutable too. Not made where neither holds.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::string path) : path_(std::move(path)) {
    if (::chmod(path_.c_str(), 0555) != 0) return;
    if (!Writable()) return;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~UnwritableFolder() {
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    ::chmod(path_.c_str(), 0755);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  bool Writable() const {
    const std::string probe = path_ + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }

 private:
  std::string path_;
  bool immutable_ = false;
};

// The local time a screenshot's name gives, as the Linux build names them
// (snirkel-YYYY-MM-DD-HHMMSS.png); nothing when the name is not of that form.
std::optional<std::time_t> ScreenshotTime(const std::string& name) {
  std::tm local{};
  int length = 0;
  if (std::sscanf(name.c_str(), "snirkel-%4d-%2d-%2d-%2d%2d%2d.png%n", &local.tm_year,
                  &local.tm_mon, &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec,
                  &length) != 6 ||
      static_cast<std::size_t>(length) != name.size() || name.size() != 29) {
    return std::nullopt;
  }
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The checkpoint file's bytes for these fields, written out by hand.
std::string CheckpointBytes(const GameState& s) {
  const auto n = [](int value) { return std::to_string(value) + ","; };
  std::string line1 = n(s.foodCol) + n(s.foodRow) + n(s.foodY) + n(s.foodX) + n(s.tailX) +
                      n(s.tailY) + "\"" + s.tailHeading + "\",\"" + s.heading + "\"," + n(s.headX) +
                      n(s.headY) + std::to_string(s.growPending) + "\r\n";
  std::string line2 = n(s.turnedThisStep) + n(s.spare) + n(s.foodLeft) + n(s.level) +
                      std::to_string(s.speedDelay) + "\r\n";
  return line1 + line2;
}

// The game's icon as drawn for it: a 16-square picture in the VGA colours, the border red,
// the snake green, the food yellow, written out here rather than taken from the drawing tool.
constexpr const char* kIcon[16] = {
    "RRRRRRRRRRRRRRRR", "R..............R", "R..............R", "R.GGGGGGGGGG...R",
    "R.GGGGGGGGGG...R", "R.........GG...R", "R.........GG...R", "R.........GG...R",
    "R.........GG...R", "R.YY.GGGGGGG...R", "R.YY.GGGGGGG...R", "R..............R",
    "R..............R", "R..............R", "R..............R", "RRRRRRRRRRRRRRRR",
};

std::uint32_t IconColour(char letter) {
  switch (letter) {
    case 'R':
      return 0xffaa0000;
    case 'G':
      return 0xff00aa00;
    case 'Y':
      return 0xffffff55;
    default:
      return 0xff000000;
  }
}

// Where the first pixel of `icons` (width, height, pixels; and so on) differs from the
// picture at that size, or "" when every icon is it.
std::string IconDifferences(const std::vector<std::uint32_t>& icons) {
  if (icons.empty()) return "no _NET_WM_ICON";
  std::size_t at = 0;
  while (at < icons.size()) {
    if (icons.size() - at < 2) return "a torn icon at item " + std::to_string(at);
    const std::uint32_t width = icons[at], height = icons[at + 1];
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    if (width != height || width == 0 || width % 16 != 0 ||
        icons.size() - at - 2 < std::size_t{width} * height) {
      return "an icon of " + name;
    }
    const std::uint32_t* pixels = &icons[at + 2];
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t expected = IconColour(kIcon[y * 16 / height][x * 16 / width]);
        if (pixels[y * width + x] != expected) {
          char line[96];
          std::snprintf(line, sizeof line, "%s at %u,%u: %08x, not %08x", name.c_str(), x, y,
                        pixels[y * width + x], expected);
          return line;
        }
      }
    }
    at += 2 + std::size_t{width} * height;
  }
  return "";
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

class WineWindow : public WindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpDesktop(false)); }
  void SetUpDesktop(bool windowManager) {
    launch_.command = {SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, SNIRKEL_WINDOWS_EXE};
    stateFolder_ = LocalAppData() + "/Snirkel";
    // Each test starts as on a machine that never ran the game, as on Linux.
    std::filesystem::remove_all(stateFolder_);
    // Room around the window: Wine places a window by its frame, which a desktop just
    // its size would push off the screen.
    ASSERT_NO_FATAL_FAILURE(
        StartDisplay({.width = 1000, .height = 700, .windowManager = windowManager}));
  }
  // The text of the game's message box, answered OK by the probe on the Windows side, once
  // one comes within the patience; nullopt when none came.
  std::optional<std::string> AnswerMessageBox() {
    const std::string said = temp_.File("box.txt");
    std::optional<int> found;
    for (const auto end = std::chrono::steady_clock::now() + kPatience;
         found != 0 && std::chrono::steady_clock::now() < end;) {
      std::filesystem::remove(said);
      found =
          RunToEnd({SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, MessageBoxProbe(), "Snirkel", "--ok"},
                   {{"DISPLAY", display_->Name()}}, said, kPatience);
    }
    if (found != 0) return std::nullopt;
    return WithoutCarriageReturns(ReadFile(said));
  }
  static std::string MessageBoxProbe() {
    return std::filesystem::path(SNIRKEL_WINDOWS_EXE).replace_filename("snirkel_message_box.exe");
  }

  // Wine's own programs of the prefix keep to the display they first met; the next test's
  // display is another, so they go with this one.
  void TearDown() override {
    RunToEnd({SNIRKEL_WINE, "stop", SNIRKEL_WINE_PREFIX}, {}, temp_.File("wine-stop.log"),
             kPatience);
  }
};

TEST_F(WineWindow, OpensOnTheTitlePixelForPixelAndClosingItEndsWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(Golden("title")));
  Type({"a", "space", "Escape", "Up", "1"});
  EXPECT_TRUE(KeepsShowing(Golden("title"), 300ms));
  Type({"Return"});
  EXPECT_TRUE(Shows(Golden("menu")));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
  EXPECT_FALSE(game_->EndedBySignal());
}

TEST_F(WineWindow, TheWindowCarriesTheGamesOwnIcon) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(Golden("title")));
  std::vector<std::uint32_t> icons = x_->Icons(window_);
  for (const auto end = std::chrono::steady_clock::now() + kPatience;
       icons.empty() && std::chrono::steady_clock::now() < end; icons = x_->Icons(window_)) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(IconDifferences(icons), "");
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

// As Explorer opens a replay with the game, or one is dropped onto it: its Windows path
// alone, watched in the window to its recorded end.
TEST_F(WineWindow, AReplaysPathAloneIsWatchedInTheWindow) {
  std::string replay = "Z:" SNIRKEL_SOURCE_DIR "/tests/replays/level1-top-margin.replay";
  std::replace(replay.begin(), replay.end(), '/', '\\');
  std::vector<std::string> command = launch_.command;
  command.push_back(replay);
  ASSERT_NO_FATAL_FAILURE(StartGame({.command = command}));
  ASSERT_TRUE(Shows(Golden("title")));
  EXPECT_TRUE(Shows(Golden("game-over")));
  EXPECT_EQ(game_->WaitExit(kPatience), 0) << ReadFile(GameLog());
  EXPECT_FALSE(std::filesystem::exists(StateFolder())) << "a replay wrote into the state folder";
}

// A Linux path as the Windows program names it, through Wine's drive Z:.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// Started as Explorer starts it, with no console and no standard streams at all (`start
// /wait /unix`, which passes the exit code on), a failure before any window is a message
// box that says the one line; closed, the program ends with the code it ends with anyway.
TEST_F(WineWindow, WithoutAConsoleAFailureIsAMessageBoxWithItsLine) {
  namespace fs = std::filesystem;
  std::ofstream(temp_.File("junk.replay")) << "not a game\n";
  const std::string junk = WindowsPath(temp_.File("junk.replay"));
  const passwd* user = getpwuid(geteuid());
  const std::string stateFolder =
      std::string("C:\\users\\") + (user ? user->pw_name : "") + "\\AppData\\Local\\Snirkel";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool fileForStateFolder;
    std::string line;
    int exitCode;
  } kCases[] = {
      {"a bad option", {"--bogus"}, false, "unknown option '--bogus'", 2},
      {"a bad replay", {junk}, false, junk + ":1: not a Snirkel replay", 2},
      {"no drive folder",
       {},
       true,
       "cannot make the folder " + stateFolder + ": a file of that name is in the way",
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.fileForStateFolder) std::ofstream(StateFolder()) << "in the way\n";
    std::vector<std::string> command = {SNIRKEL_WINE, "run",   SNIRKEL_WINE_PREFIX, "start",
                                        "/wait",      "/unix", SNIRKEL_WINDOWS_EXE};
    command.insert(command.end(), c.args.begin(), c.args.end());
    ASSERT_NO_FATAL_FAILURE(StartGame({.command = command}));
    const std::string said = temp_.File("box.txt");
    fs::remove(said);
    EXPECT_EQ(RunToEnd({SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, MessageBoxProbe(), "Snirkel"},
                       {{"DISPLAY", display_->Name()}}, said, kPatience),
              0);
    EXPECT_EQ(WithoutCarriageReturns(ReadFile(said)), c.line + "\n");
    EXPECT_EQ(CloseGame(), c.exitCode) << ReadFile(GameLog());
    if (c.fileForStateFolder) {
      EXPECT_EQ(ReadFile(StateFolder()), "in the way\n");
      fs::remove(StateFolder());
    }
    EXPECT_FALSE(fs::exists(StateFolder())) << "the failure made the state folder";
  }

  // A replay of another game shows its window before it is found out; the box beside the
  // window, titled alike, is told apart and answered on the Windows side.
  std::ofstream(temp_.File("other.replay"))
      << "snirkel replay 2\nkey 10 13\nkey 10 53\nkey 10 13\nc 5 786520\n";
  const std::string other = WindowsPath(temp_.File("other.replay"));
  ASSERT_NO_FATAL_FAILURE(StartGame({.command = {SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, "start",
                                                 "/wait", "/unix", SNIRKEL_WINDOWS_EXE, other}}));
  EXPECT_EQ(AnswerMessageBox(),
            other +
                ":5: the game does not follow this replay: the game read the clock at pass 31, "
                "the recorded run at pass 35\n");
  EXPECT_EQ(game_->WaitExit(kPatience), 2) << ReadFile(GameLog());
}

// With a window manager, which gives the focus as a player's desktop does.
class WineDesktop : public WineWindow {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpDesktop(true)); }
};

// A second start on the same drive shows the copy that plays, with another program's
// window over it: the game's window comes to the front with the focus and plays on, or,
// where that is refused, asks for attention and stays paused (Wine 8 moves no focus). No
// box says anything.
TEST_F(WineDesktop, ASecondStartBringsTheRunningCopysWindowToTheFront) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(Golden("title")));
  ChildProcess other({SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, "notepad"},
                     {{"DISPLAY", display_->Name()}}, temp_.File("notepad.log"));
  const std::optional<WindowId> notepad = x_->WaitForWindow("Untitled - Notepad", kPatience);
  ASSERT_TRUE(notepad) << ReadFile(temp_.File("notepad.log"));
  ASSERT_TRUE(x_->WaitForWindow("Snirkel - paused", kPatience)) << "the other window took no focus";
  ASSERT_FALSE(x_->HasFocus(window_));
  x_->ListenToRequests();

  const std::string log = temp_.File("second.log");
  EXPECT_EQ(RunToEnd({SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, "start", "/wait", "/unix",
                      SNIRKEL_WINDOWS_EXE},
                     {{"DISPLAY", display_->Name()}}, log, kPatience),
            1)
      << ReadFile(log);
  bool focused = false;
  bool attention = false;
  for (const auto end = std::chrono::steady_clock::now() + kPatience;
       !focused && !attention && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(20ms)) {
    focused = x_->HasFocus(window_);
    attention = x_->AskedForAttention(window_);
  }
  EXPECT_TRUE(focused || attention) << "neither focused nor asking for attention";
  // Playing exactly while it has the focus.
  if (focused) {
    EXPECT_EQ(x_->WaitForWindow("Snirkel", kPatience), window_);
  } else {
    EXPECT_EQ(x_->WaitForWindow("Snirkel", 500ms), std::nullopt) << "plays on unfocused";
    EXPECT_FALSE(x_->HasFocus(window_));
  }
  const std::string probe =
      std::filesystem::path(SNIRKEL_WINDOWS_EXE).replace_filename("snirkel_message_box.exe");
  EXPECT_EQ(RunToEnd({SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, MessageBoxProbe(), "Snirkel"},
                     {{"DISPLAY", display_->Name()}}, temp_.File("box.txt"), kPatience),
            1)
      << ReadFile(temp_.File("box.txt"));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

TEST_F(WineWindow, AShortGameCheckpointsIntoLocalAppDataAndEnterEndsTheGameOver) {
  // Right along row 22, then up into the top margin.
  Playing playing;
  ASSERT_NO_FATAL_FAILURE(PlayFirstStep(
      "Right", [](Cell f) { return f.y == 11 || (f.y == 22 && f.x >= 22); }, playing));
  const GameState& first = playing.checkpoint;
  EXPECT_EQ(first.heading, "Right");
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.speedDelay, 20000);
  EXPECT_EQ(first.foodX, playing.food.x);
  EXPECT_EQ(first.foodY, playing.food.y);

  Type({"Up"});
  EXPECT_TRUE(Shows(Golden("game-over")));
  const std::optional<GameState> last = AwaitCheckpoint();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->heading, "Up");
  EXPECT_EQ(last->headY, 11);
  EXPECT_EQ(ReadFile(CheckpointFile()), CheckpointBytes(*last));

  Type({"Return"});
  EXPECT_EQ(game_->WaitExit(kPatience), 0) << ReadFile(GameLog());
  EXPECT_FALSE(game_->EndedBySignal());
}

// Left by a key or closed by the window manager, the error stop ends with code 1.
TEST_F(WineWindow, WindowsFolderGoneInPlayShowsPathNotFoundAndEndsWithCodeOne) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "the window closed" : "a key");
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(PlayFirstStep(
        "Down", [](Cell f) { return f.x == 22 && f.y >= 22; }, playing));
    ASSERT_NO_FATAL_FAILURE(RemoveWindowsFolderBetweenSteps());

    EXPECT_TRUE(Sees(AtSomeStep(
        [&](int steps) { return WithPathNotFound(StraightRun("Down", steps, playing.food)); },
        StepsAt(playing.checkpoint) + 1, at_)));
    // No line on standard error to look for: Wine gives a GUI program started from Linux none.

    ASSERT_TRUE(game_->Running()) << "ended before any key";
    EXPECT_EQ(closed ? CloseGame() : EndErrorStop(), 1);
    EXPECT_FALSE(game_->EndedBySignal());
  }
}

TEST_F(WineWindow, TheWindowComesBackWhereItWasLeft) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  MoveWindow(100, 50);
  ASSERT_TRUE(Shows(Golden("title")));
  const std::optional<Geometry> left = x_->Where(window_);
  ASSERT_TRUE(left);
  ASSERT_EQ(CloseGame(), 0) << ReadFile(GameLog());
  // Twice: a place saved a little off would creep further at every run.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows(Golden("title")));
    const std::optional<Geometry> where = x_->Where(window_);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->x, left->x) << ReadStateFile("window.conf");
    EXPECT_EQ(where->y, left->y) << ReadStateFile("window.conf");
    ASSERT_EQ(CloseGame(), 0) << ReadFile(GameLog());
  }
}

TEST_F(WineWindow, LoggingOffOrShuttingDownEndsAsTheLinuxSignalsDo) {
  const std::string sessionEnd =
      std::filesystem::path(SNIRKEL_WINDOWS_EXE).replace_filename("snirkel_session_end.exe");
  const struct {
    const char* reason;
    std::vector<std::string> args;
    int exitCode;
  } kCases[] = {{"log-off", {"logoff"}, 129}, {"shut-down", {}, 143}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows(Golden("title")));
    std::vector<std::string> command = {SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, sessionEnd};
    command.insert(command.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunToEnd(command, {{"DISPLAY", display_->Name()}}, temp_.File("session-end.log"),
                       kPatience),
              0)
        << ReadFile(temp_.File("session-end.log"));
    EXPECT_EQ(game_->WaitExit(kPatience), c.exitCode) << ReadFile(GameLog());
    EXPECT_FALSE(game_->EndedBySignal());
  }
}

// As on Linux: into the Pictures folder; when there is no folder there, into the state folder.
TEST_F(WineWindow, F12SavesTheTitleIntoThePicturesFolderElseTheStateFolder) {
  namespace fs = std::filesystem;
  // Where Wine's link to the Pictures folder leads: the prefix's own home.
  const std::string pictures = fs::canonical(UserFolder() + "/Pictures");
  ASSERT_EQ(pictures.rfind(std::string(SNIRKEL_WINE_PREFIX) + "/", 0), 0u) << pictures;
  const struct {
    const char* place;
    void (*make)(const std::string& pictures);
    bool intoPictures;
  } kCases[] = {
      {"a folder", [](const std::string& p) { fs::create_directories(p); }, true},
      {"nothing", [](const std::string&) {}, false},
      {"a file", [](const std::string& p) { std::ofstream(p) << "not a folder\n"; }, false},
  };
  const Picture title = Golden("title");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.place);
    fs::remove_all(pictures);
    c.make(pictures);
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows(title));
    const std::time_t before = std::time(nullptr);
    Type({"F12"});
    const std::string folder = c.intoPictures ? pictures : StateFolder();
    std::vector<std::string> saved = AwaitPngs(folder, 1, kPatience);
    const std::time_t after = std::time(nullptr);
    // One press, one picture, and only there.
    EXPECT_TRUE(KeepsShowing(title, 300ms));
    saved = AwaitPngs(folder, 2, 0ms);
    ASSERT_EQ(saved.size(), 1u) << folder;
    EXPECT_EQ(AwaitPngs(c.intoPictures ? StateFolder() : pictures, 1, 0ms).size(), 0u);
    const std::string name = fs::path(saved[0]).filename();
    const std::optional<std::time_t> taken = ScreenshotTime(name);
    ASSERT_TRUE(taken) << name;
    EXPECT_TRUE(before <= *taken && *taken <= after) << name;
    EXPECT_EQ(ScreenshotDifferences(saved[0], title), "");
    if (!c.intoPictures && fs::is_regular_file(pictures)) {
      EXPECT_EQ(ReadFile(pictures), "not a folder\n");
    }
    EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
    fs::remove(saved[0]);
  }
  fs::remove_all(pictures);
  fs::create_directories(pictures);
}

// A state folder no one may write in, with no copy running, is no copy running: the lock
// that cannot be made is said as that, and the game plays on unlocked, as on Linux.
TEST_F(WineWindow, AStateFolderNoOneMayWriteInPlaysOnUnlockedWithAWarning) {
  std::filesystem::create_directories(WindowsFolder());
  std::filesystem::create_directories(StateFolder() + "/replays");
  const UnwritableFolder unwritable(StateFolder());
  if (unwritable.Writable()) GTEST_SKIP() << "no way here to keep the user out of a folder";
  launch_.keepDrive = true;
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(Golden("title")));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
  const std::vector<std::string> said = SaidLines(ReadFile(GameLog()));
  ASSERT_FALSE(said.empty()) << ReadFile(GameLog());
  const std::string lock = WindowsStateFolder() + "\\snirkel.lock";
  EXPECT_EQ(said[0].rfind("snirkel: cannot make the lock file " + lock + " (", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("), so the state folder cannot be locked; nothing stops a second copy "
                         "of Snirkel from sharing drive C:"),
            std::string::npos)
      << said[0];
}

// Started without a console, as from Explorer, the game says the same in a message box,
// once, and plays once it is answered.
TEST_F(WineWindow, WithoutAConsoleTheUnlockedStateFolderIsSaidInOneMessageBox) {
  namespace fs = std::filesystem;
  fs::create_directories(WindowsFolder());
  fs::create_directories(StateFolder() + "/replays");
  const UnwritableFolder unwritable(StateFolder());
  if (unwritable.Writable()) GTEST_SKIP() << "no way here to keep the user out of a folder";
  Launch launch = launch_;
  launch.keepDrive = true;
  launch.awaitWindow = false;
  launch.command = {SNIRKEL_WINE, "run",   SNIRKEL_WINE_PREFIX, "start",
                    "/wait",      "/unix", SNIRKEL_WINDOWS_EXE};
  ASSERT_NO_FATAL_FAILURE(StartGame(launch));
  const std::optional<std::string> answered = AnswerMessageBox();
  ASSERT_TRUE(answered) << ReadFile(GameLog());
  // The box's own X window, titled as the game's, until it goes.
  const std::optional<WindowId> box = x_->WaitForWindow("Snirkel", kPatience);
  const std::string& line = *answered;
  const std::string lock = WindowsStateFolder() + "\\snirkel.lock";
  EXPECT_EQ(line.rfind("cannot make the lock file " + lock + " (", 0), 0u) << line;
  EXPECT_NE(line.find("), so the state folder cannot be locked; nothing stops a second copy "
                      "of Snirkel from sharing drive C:\n"),
            std::string::npos)
      << line;

  // Answered, the game plays, and says it no more.
  std::optional<WindowId> window;
  for (const auto end = std::chrono::steady_clock::now() + kPatience;
       (!window || window == box) && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(20ms)) {
    window = x_->WaitForWindow("Snirkel", kPatience);
  }
  ASSERT_TRUE(window && window != box) << ReadFile(GameLog());
  window_ = *window;
  EXPECT_TRUE(Shows(Golden("title")));
  const std::string said = temp_.File("box.txt");
  EXPECT_EQ(RunToEnd({SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX, MessageBoxProbe(), "Snirkel"},
                     {{"DISPLAY", display_->Name()}}, said, kPatience),
            1)
      << ReadFile(said);
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

// What keeps a start from its state folder is said in one line naming what is in the way,
// with exit code 1 and nothing made: a pipe where the lock goes (at every start), a folder
// named with a dot or a space at its end, which Windows would take off.
TEST_F(WineWindow, WhatKeepsAStartFromItsStateFolderIsSaidInOneLine) {
  const std::string cut = "C:\\snirkel-sd2. ";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string line;
  } kCases[] = {
      {"a pipe as the lock",
       {},
       "snirkel: cannot lock the state folder " + WindowsStateFolder() + ": " +
           WindowsStateFolder() + "\\snirkel.lock is a pipe, not a file"},
      {"a name ending in a space",
       {"--state-dir", cut},
       "snirkel: cannot make the folder " + cut +
           ": its name \"snirkel-sd2. \" ends in a dot or "
           "a space, which Windows takes off"},
  };
  std::filesystem::create_directories(StateFolder());
  ASSERT_EQ(::mkfifo((StateFolder() + "/snirkel.lock").c_str(), 0644), 0);
  for (int start = 0; start < 2; ++start) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      Launch launch = launch_;
      launch.command.insert(launch.command.end(), c.args.begin(), c.args.end());
      launch.awaitWindow = false;
      ASSERT_NO_FATAL_FAILURE(StartGame(launch));
      EXPECT_EQ(game_->WaitExit(kPatience), 1) << ReadFile(GameLog());
      EXPECT_EQ(SaidLines(ReadFile(GameLog())), std::vector<std::string>{c.line})
          << ReadFile(GameLog());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(std::string(SNIRKEL_WINE_PREFIX) + "/drive_c/snirkel-sd2"));
  EXPECT_EQ(std::filesystem::status(StateFolder() + "/snirkel.lock").type(),
            std::filesystem::file_type::fifo);
}

// What a command runs to in `folder`: its standard output and error, Windows' line ends
// taken off, and its exit code.
struct Answer {
  std::string out;
  std::string err;
  std::optional<int> exitCode;
};

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class WineConsole : public WindowTest {
 protected:
  Answer Run(const std::vector<std::string>& command, const std::string& folder) {
    std::string line = "cd " + ShellQuoted(folder) + " && exec";
    for (const std::string& word : command) line += " " + ShellQuoted(word);
    line += " >" + ShellQuoted(temp_.File("out")) + " 2>" + ShellQuoted(temp_.File("err"));
    Answer answer;
    answer.exitCode = RunToEnd({"/bin/sh", "-c", line}, {}, temp_.File("sh.log"), kPatience);
    answer.out = WithoutCarriageReturns(ReadFile(temp_.File("out")));
    answer.err = WithoutCarriageReturns(ReadFile(temp_.File("err")));
    return answer;
  }
  void TearDown() override {
    RunToEnd({SNIRKEL_WINE, "stop", SNIRKEL_WINE_PREFIX}, {}, temp_.File("wine-stop.log"),
             kPatience);
  }
};

// cmd runs `snirkel` as the console companion beside the exe, which answers there as the
// Linux program does in a terminal: the same lines on the same streams, the same exit code.
// "/?" is Windows' --help, wherever it stands.
TEST_F(WineConsole, CmdRunsTheCompanionWhichAnswersAsOnLinux) {
  std::string companion =
      "Z:" + std::filesystem::path(SNIRKEL_WINDOWS_EXE).replace_extension().string();
  std::replace(companion.begin(), companion.end(), '/', '\\');
  const std::string replays = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays";
  const struct {
    std::vector<std::string> args;
    int exitCode;
    // The first line said, on standard output or else on standard error.
    std::string firstLine;
    // What the Linux program is given for the same answer, where not the same.
    std::vector<std::string> linuxArgs = {};
  } kCases[] = {
      {{"--help"}, 0, "usage: snirkel [OPTION]..."},
      {{"/?"}, 0, "usage: snirkel [OPTION]...", {"--help"}},
      {{"--bogus", "/?"}, 0, "usage: snirkel [OPTION]...", {"--help"}},
      {{"--version"}, 0, std::string("snirkel ") + kVersion},
      {{"--bogus"}, 2, "snirkel: unknown option '--bogus'"},
      {{"--replay", "level1-top-margin.replay", "--headless"},
       0,
       "game over: exit code 0, 893234 passes"},
      {{"--replay", "none.replay", "--headless"}, 2, "snirkel: none.replay: no such file"},
  };
  for (const auto& c : kCases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    std::vector<std::string> linux = {SNIRKEL_BINARY};
    std::vector<std::string> windows = {SNIRKEL_WINE, "run", SNIRKEL_WINE_PREFIX,
                                        "cmd",        "/c",  companion};
    const std::vector<std::string>& linuxArgs = c.linuxArgs.empty() ? c.args : c.linuxArgs;
    linux.insert(linux.end(), linuxArgs.begin(), linuxArgs.end());
    windows.insert(windows.end(), c.args.begin(), c.args.end());
    const Answer expected = Run(linux, replays);
    const Answer answer = Run(windows, replays);
    const std::string& said = expected.out.empty() ? expected.err : expected.out;
    EXPECT_EQ(said.substr(0, c.firstLine.size()), c.firstLine) << said;
    EXPECT_EQ(expected.exitCode, c.exitCode);
    EXPECT_EQ(answer.exitCode, c.exitCode);
    EXPECT_EQ(answer.out, expected.out);
    EXPECT_EQ(answer.err, expected.err);
  }
}

}  // namespace
}  // namespace snirkel::testing
