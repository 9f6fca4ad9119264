// The command line answers without a display: help and version on stdout, a bad option
// with the usage on stderr and exit code 2, a bad replay in one line with exit code 2, a
// picture that cannot be saved in one line with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/gif_file.h"
#include "tests/support/png_file.h"
#include "tests/window/fixture/window_fixture.h"
#include "version.h"

namespace snirkel::testing {
namespace {

using CommandLine = WindowTest;

TEST_F(CommandLine, AnswersWithoutADisplay) {
  const struct {
    std::string args;
    // Which stream the test keeps: the other goes nowhere.
    bool keepStdout;
    int exitCode;
    std::string firstLine;
  } kCases[] = {
      {"--help", true, 0, "usage: snirkel [OPTION]..."},
      {"--version", true, 0, std::string("snirkel ") + kVersion},
      {"--window --help", true, 0, "usage: snirkel [OPTION]..."},
      {"--help", false, 0, ""},
      {"--frobnicate", false, 2, "snirkel: unknown option '--frobnicate'"},
      {"--frobnicate", true, 2, ""},
      {"--scale 0", false, 2, "snirkel: --scale needs a whole number from 1 to 16, not '0'"},
      {"--headless", false, 2, "snirkel: --headless plays a replay: give --replay FILE"},
      {"--replay r.replay --animation a.gif", false, 2,
       "snirkel: --animation saves the game of --headless"},
  };
  for (const auto& c : kCases) {
    const std::string drop = c.keepStdout ? " 2>/dev/null" : " 2>&1 >/dev/null";
    ASSERT_NO_FATAL_FAILURE(StartGame(
        {.command = {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.args + drop, SNIRKEL_BINARY},
         .awaitWindow = false}));
    EXPECT_EQ(game_->WaitExit(kPatience), c.exitCode) << c.args;
    const std::string said = ReadFile(GameLog());
    EXPECT_EQ(said.substr(0, said.find('\n')), c.firstLine) << c.args << "\n" << said;
    if (c.exitCode == 2 && !c.keepStdout) {
      EXPECT_NE(said.find("\nusage: snirkel"), std::string::npos) << said;
    }
  }
}

// A file that is no replay of this game: one line naming the file and the line, exit code 2,
// never a hang, and nothing made in the state folder.
TEST_F(CommandLine, RefusesABadReplayInOneLine) {
  const std::string good = "snirkel replay 2\nkey 10 13\nkey 10 53\nkey 10 13\nc 1 786520\n> 9\n";
  const struct {
    std::string name;
    std::string bytes;
    // What follows "snirkel: <file>" on the one line.
    std::string said;
  } kCases[] = {
      {"garbled", "snirkel replay 2\nkey 10 13\nkey twenty 53\nkey 10 13\n",
       ":3: the gap must be a whole number of passes up to 10000000000000, not \"twenty\""},
      {"newer", "snirkel replay 7\nmore\n",
       ":1: made by a newer Snirkel (replay format 7; this one reads formats 2 to 3)"},
      {"disorder", "snirkel replay 2\nkey 20 13\nkey -10 53\n",
       ":3: passes only go forward, not by \"-10\""},
      {"huge", "snirkel replay 2\nkey 1 13\nc 1 786520 18446744073709551616\n",
       ":3: the reads skipped must be a whole number up to 10000000000000"},
      {"junk",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0\n\xff\xfe",
                   14),
       ":1: not a Snirkel replay"},
      {"too-large", "snirkel replay 2\n" + std::string(5 << 20, '#') + "\n",
       ": too large for a replay"},
      {"missing", "", ": no such file"},
      // The clock read at another pass than the recorded one: not a replay of this game.
      {"other-game", "snirkel replay 2\nkey 10 13\nkey 10 53\nkey 10 13\nc 5 786520\n",
       ":5: the game does not follow this replay: the game read the clock at pass 31, the "
       "recorded run at pass 35"},
  };
  for (const auto& c : kCases) {
    const std::string file = temp_.File(c.name + ".replay");
    if (c.name != "missing") std::ofstream(file, std::ios::binary) << c.bytes;
    const std::string state = temp_.File(c.name + "-state");
    ASSERT_NO_FATAL_FAILURE(StartGame(
        {.command = {SNIRKEL_BINARY, "--replay", file, "--headless", "--state-dir", state},
         .awaitWindow = false}));
    EXPECT_EQ(game_->WaitExit(kPatience), 2) << c.name;
    EXPECT_EQ(ReadFile(GameLog()), "snirkel: " + file + c.said + "\n") << c.name;
    EXPECT_EQ(c.name == "other-game", std::filesystem::exists(state)) << c.name;
  }
  // A pipe in the file's place is refused at once, not waited on.
  const std::string pipe = temp_.File("pipe.replay");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(StartGame(
      {.command = {SNIRKEL_BINARY, "--replay", pipe, "--headless"}, .awaitWindow = false}));
  EXPECT_EQ(game_->WaitExit(kPatience), 2);
  EXPECT_EQ(ReadFile(GameLog()), "snirkel: " + pipe + ": a pipe\n");
  // Links round to themselves are said as such, not as a file that is missing.
  const std::string loop = temp_.File("loop1");
  std::filesystem::create_symlink("loop2", loop);
  std::filesystem::create_symlink("loop1", temp_.File("loop2"));
  ASSERT_NO_FATAL_FAILURE(StartGame(
      {.command = {SNIRKEL_BINARY, "--replay", loop, "--headless"}, .awaitWindow = false}));
  EXPECT_EQ(game_->WaitExit(kPatience), 2);
  EXPECT_EQ(ReadFile(GameLog()), "snirkel: " + loop + ": a loop of links\n");
  // The good one plays.
  const std::string file = temp_.File("good.replay");
  std::ofstream(file) << good;
  ASSERT_NO_FATAL_FAILURE(StartGame(
      {.command = {SNIRKEL_BINARY, "--replay", file, "--headless"}, .awaitWindow = false}));
  EXPECT_EQ(game_->WaitExit(kPatience), 0);
  EXPECT_EQ(ReadFile(GameLog()),
            "the replay stops here (cut short): exit code 0, 40 passes, 0 steps, 0 foods eaten, "
            "level 1\n");
}

// --picture and --animation write only in a file's place, never wait on what is there, and
// say in one line why they could not.
TEST_F(CommandLine, SavesPicturesOnlyInAFilesPlace) {
  const std::string replays = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/";
  const std::string summary =
      "closed as recorded: exit code 0, 12000000 passes, 1199 steps, 47 foods eaten, level 3\n";
  namespace fs = std::filesystem;
  const struct {
    std::string name;
    std::function<void(const std::string& path)> make;
    // What follows "snirkel: <path>: " on the last line, with "@" for the path; empty when
    // it is saved.
    std::string said;
  } kCases[] = {
      // Nothing opens its other end: a wait for one would last for ever.
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a pipe"},
      {"pipe-beside",
       [](const std::string& p) { ASSERT_EQ(::mkfifo((p + ".new").c_str(), 0600), 0); },
       "@.new: a pipe"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "a folder in the way"},
      {"folder-beside", [](const std::string& p) { fs::create_directory(p + ".new"); },
       "@.new: a folder in the way"},
      {"missing/folder", [](const std::string&) {}, "no such folder"},
      {"device", [](const std::string&) {}, "a device"},
      // An older, longer file: replaced whole.
      {"older", [](const std::string& p) { std::ofstream(p) << std::string(5000, 'x'); }, ""},
      // A link: its target is written and the link stays.
      {"link",
       [](const std::string& p) {
         fs::create_directory(p + "-target");
         std::ofstream(p + "-target/real.png") << "old";
         fs::create_symlink(p + "-target/real.png", p);
       },
       ""},
      {"link-to-device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
       "a device"},
  };
  std::string error;
  const std::optional<PngFile> golden = ReadPng(replays + "speed4-level3.png", error);
  ASSERT_TRUE(golden) << error;
  for (const std::string option : {"--picture", "--animation"}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(option + " " + c.name);
      const std::string picture =
          c.name == "device" ? "/dev/null" : temp_.File(option.substr(2) + "-" + c.name);
      ASSERT_NO_FATAL_FAILURE(c.make(picture));
      ASSERT_NO_FATAL_FAILURE(
          StartGame({.command = {SNIRKEL_BINARY, "--replay", replays + "speed4-level3.replay",
                                 "--headless", option, picture},
                     .awaitWindow = false}));
      EXPECT_EQ(game_->WaitExit(kPatience), c.said.empty() ? 0 : 1);
      std::string said = c.said;
      if (said.starts_with('@')) said.replace(0, 1, picture);
      EXPECT_EQ(ReadFile(GameLog()),
                summary + (said.empty() ? "" : "snirkel: " + picture + ": " + said + "\n"));
      if (!c.said.empty()) continue;
      EXPECT_FALSE(fs::exists(picture + ".new"));
      if (c.name == "link") {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(picture)));
        EXPECT_FALSE(fs::exists(picture + "-target/real.png.new"));
      }
      if (option == "--animation") {
        EXPECT_TRUE(ReadGif(picture, error)) << error;
        continue;
      }
      const std::optional<PngFile> saved = ReadPng(picture, error);
      ASSERT_TRUE(saved) << error;
      EXPECT_EQ(std::tie(saved->width, saved->height, saved->depth, saved->colourType),
                std::tie(golden->width, golden->height, golden->depth, golden->colourType));
      EXPECT_EQ(saved->pixels, golden->pixels);
    }
  }
  // A file of the system's, in a folder that takes no new file.
  ASSERT_NO_FATAL_FAILURE(
      StartGame({.command = {SNIRKEL_BINARY, "--replay", replays + "speed4-level3.replay",
                             "--headless", "--picture", "/proc/self/status"},
                 .awaitWindow = false}));
  EXPECT_EQ(game_->WaitExit(kPatience), 1);
  EXPECT_EQ(ReadFile(GameLog()),
            summary +
                "snirkel: /proc/self/status: /proc/self: a folder where no file can be "
                "made\n");
}

// Runs the program with its stdout or stderr on `fd` (closed for -1) and gives its exit code.
int RunWithStream(const std::vector<std::string>& args, int stream, int fd, const std::string& tmp,
                  const std::string& otherPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (fd < 0) {
    posix_spawn_file_actions_addclose(&actions, stream);
  } else {
    posix_spawn_file_actions_adddup2(&actions, fd, stream);
  }
  posix_spawn_file_actions_addopen(&actions, stream == 1 ? 2 : 1, otherPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> env = {"TMPDIR=" + tmp, "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("TMPDIR=")) continue;
    env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunWithStdout(const std::vector<std::string>& args, int fd, const std::string& errPath) {
  return RunWithStream(args, 1, fd, "/tmp", errPath);
}

// A reader gone from the pipe, or a full disk, under stdout or stderr: the program goes on,
// its files are written and its scratch drive removed, and a result that could not be
// told fails the run; a message that could not be told fails nothing.
TEST_F(CommandLine, ALostReaderOrAFullDiskNeverEndsTheProgramUnsaid) {
  namespace fs = std::filesystem;
  const std::string replay =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";
  const std::string tmp = temp_.File("tmp");
  fs::create_directory(tmp);
  const std::string picture = temp_.File("p.png");
  const std::string film = temp_.File("f.gif");
  enum class Lost { kReader, kFull, kClosed };
  const struct {
    const char* what;
    std::vector<std::string> args;
    int stream;  // the one that cannot be written
    Lost lost;   // a pipe without a reader, /dev/full, or closed
    int exitCode;
    const char* otherSays;  // the start of what the other stream says
  } kCases[] = {
      {"headless, result to a lost reader",
       {"--replay", replay, "--headless", "--picture", picture},
       1,
       Lost::kReader,
       1,
       "snirkel: cannot write the result line: Broken pipe"},
      {"headless, result to a full disk",
       {"--replay", replay, "--headless"},
       1,
       Lost::kFull,
       1,
       "snirkel: cannot write the result line: No space left on device"},
      {"headless, messages to a lost reader",
       {"--replay", replay, "--headless", "--picture", picture},
       2,
       Lost::kReader,
       0,
       "closed as recorded"},
      {"version to a lost reader",
       {"--version"},
       1,
       Lost::kReader,
       1,
       "snirkel: cannot write the version to the standard output: Broken pipe\n"},
      {"help to a full disk",
       {"--help"},
       1,
       Lost::kFull,
       1,
       "snirkel: cannot write the help to the standard output: No space left on device\n"},
      {"a replay's link to a lost reader",
       {"--replay-link", replay},
       1,
       Lost::kReader,
       1,
       "snirkel: cannot write the link to the standard output: Broken pipe\n"},
      // A file opened later never takes the closed stream's place, nor the result line.
      {"headless, result to a closed stdout",
       {"--replay", replay, "--headless", "--animation", film},
       1,
       Lost::kClosed,
       1,
       "snirkel: cannot write the result line: Bad file descriptor"},
      {"help to a closed stdout",
       {"--help"},
       1,
       Lost::kClosed,
       1,
       "snirkel: cannot write the help to the standard output: Bad file descriptor\n"},
      {"a bad option said to a lost reader", {"--frobnicate"}, 2, Lost::kReader, 2, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(picture);
    fs::remove(film);
    int fd = -1;
    int ends[2] = {-1, -1};
    if (c.lost == Lost::kFull) {
      fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
    } else if (c.lost == Lost::kReader) {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ::close(ends[0]);  // the reader is gone before the program starts
      fd = ends[1];
    }
    std::vector<std::string> args = {SNIRKEL_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string other = temp_.File("other.log");
    EXPECT_EQ(RunWithStream(args, c.stream, fd, tmp, other), c.exitCode);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(ReadFile(other).rfind(c.otherSays, 0), 0u) << ReadFile(other);
    if (c.args.size() == 5) {
      EXPECT_TRUE(fs::is_regular_file(c.args[4])) << "the picture";
    }
    if (c.args.size() == 5 && c.args[4] == film) {
      std::string error;
      EXPECT_TRUE(ReadGif(film, error)) << error;
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "a scratch drive left behind";
  }
}

// An output that is the replay being played, or the other output, by whatever name, is
// refused in one line before anything is played or written; nothing changes.
TEST_F(CommandLine, RefusesAnOutputThatWouldWriteOverAnInputOrTheOther) {
  namespace fs = std::filesystem;
  const std::string source =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";
  const std::string replay = temp_.File("game.replay");
  fs::copy_file(source, replay);
  const std::string bytes = ReadFile(replay);
  fs::create_hard_link(replay, temp_.File("hard.gif"));
  fs::create_symlink(replay, temp_.File("link.png"));
  std::ofstream(temp_.File("there.png")) << "mine";
  fs::create_symlink(temp_.File("there.png"), temp_.File("there-link.gif"));
  const struct {
    std::vector<std::string> outputs;
    // The line, with "@" for the test's folder.
    std::string said;
  } kCases[] = {
      {{"--animation", replay},
       "@/game.replay is the replay being played: give --animation "
       "another file"},
      {{"--picture", temp_.File("hard.gif")},
       "@/hard.gif is the replay being played: give --picture another file"},
      {{"--animation", temp_.File("link.png")},
       "@/link.png is the replay being played: give --animation another file"},
      {{"--picture", temp_.File("new.png"), "--animation", temp_.File("sub/../new.png")},
       "--picture and --animation both name @/new.png: give each its own file"},
      // One named from the folder the program runs in.
      {{"--picture", fs::relative(temp_.File("new.png")).string(), "--animation",
        temp_.File("new.png")},
       "--picture and --animation both name " + fs::relative(temp_.File("new.png")).string() +
           ": give each its own file"},
      {{"--picture", temp_.File("there.png"), "--animation", temp_.File("there-link.gif")},
       "--picture and --animation both name @/there.png: give each its own file"},
      {{"--picture", "/dev/stdout", "--animation", "/proc/self/fd/1"},
       "--picture and --animation both name /dev/stdout: give each its own file"},
  };
  fs::create_directory(temp_.File("sub"));
  for (const auto& c : kCases) {
    std::vector<std::string> command = {SNIRKEL_BINARY, "--replay", replay, "--headless"};
    command.insert(command.end(), c.outputs.begin(), c.outputs.end());
    SCOPED_TRACE(c.outputs[1]);
    ASSERT_NO_FATAL_FAILURE(StartGame({.command = command, .awaitWindow = false}));
    EXPECT_EQ(game_->WaitExit(kPatience), 2);
    std::string said = c.said;
    if (const std::size_t at = said.find('@'); at != std::string::npos) {
      said.replace(at, 1, temp_.File("").substr(0, temp_.File("").size() - 1));
    }
    EXPECT_EQ(ReadFile(GameLog()), "snirkel: " + said + "\n");
    EXPECT_EQ(ReadFile(replay), bytes);
    EXPECT_EQ(ReadFile(temp_.File("there.png")), "mine");
    EXPECT_FALSE(fs::exists(temp_.File("new.png")));
    for (const auto& entry : fs::directory_iterator(temp_.File(""))) {
      EXPECT_FALSE(entry.path().string().ends_with(".new")) << entry.path();
    }
  }
}

// Runs the program with its stdout on `fd` and its stderr into `errPath`; gives its exit code.
int RunWithStdout(const std::vector<std::string>& args, int fd, const std::string& errPath);

// A standard stream named as an output is written as a stream, where it stands: a log
// opened to append keeps what it held, and gets the file after it; the result line goes
// to stderr, so the stream holds the file alone.
TEST_F(CommandLine, WritesAStandardStreamAsAStream) {
  const std::string replay =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";
  const std::string summary =
      "closed as recorded: exit code 0, 12000000 passes, 1199 steps, 47 foods eaten, level 3\n";
  // The film as a file takes it, for the stream to match.
  const std::string gifFile = temp_.File("film.gif");
  ASSERT_NO_FATAL_FAILURE(StartGame(
      {.command = {SNIRKEL_BINARY, "--replay", replay, "--headless", "--animation", gifFile},
       .awaitWindow = false}));
  ASSERT_EQ(game_->WaitExit(kPatience), 0);
  std::string error;
  const std::optional<PngFile> golden =
      ReadPng(std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.png", error);
  ASSERT_TRUE(golden) << error;
  for (const std::string output : {"--picture", "--animation"}) {
    for (const std::string name : {"/dev/stdout", "/proc/self/fd/1", "log"}) {
      SCOPED_TRACE(output + " " + name);
      const std::string log = temp_.File("log");
      std::ofstream(log, std::ios::trunc) << "first line\n";
      const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      const std::string err = temp_.File("err");
      EXPECT_EQ(RunWithStdout({SNIRKEL_BINARY, "--replay", replay, "--headless", output,
                               name == "log" ? log : name},
                              fd, err),
                0);
      ::close(fd);
      EXPECT_EQ(ReadFile(err), summary);
      const std::string written = ReadFile(log);
      ASSERT_EQ(written.rfind("first line\n", 0), 0u) << "the log was replaced";
      const std::string file = temp_.File("tail");
      std::ofstream(file, std::ios::binary | std::ios::trunc) << written.substr(11);
      if (output == "--animation") {
        EXPECT_TRUE(written.substr(11) == ReadFile(gifFile)) << "not the film as a file holds it";
        continue;
      }
      const std::optional<PngFile> png = ReadPng(file, error);
      ASSERT_TRUE(png) << error;
      EXPECT_EQ(png->pixels, golden->pixels);
    }
  }
}

// A film goes out as it is made: its file beside grows while the game plays, and a film
// cut short by a signal leaves neither it nor the file it was to be.
TEST_F(CommandLine, AFilmCutShortLeavesNothing) {
  namespace fs = std::filesystem;
  // A level-1 snake circling a loop for about an hour of play without eating.
  std::string replay = "snirkel replay 3\nkey 10 13\nkey 10 53\nkey 10 13\nc 1 786520\n> 1\n" +
                       std::string("v 700035\n> 600030\n");
  for (int loop = 0; loop < 20000; ++loop) replay += "v 200010\n< 160008\n^ 200010\n> 160008\n";
  const std::string path = temp_.File("long.replay");
  std::ofstream(path) << replay;
  const std::string film = temp_.File("film.gif");
  ASSERT_NO_FATAL_FAILURE(
      StartGame({.command = {SNIRKEL_BINARY, "--replay", path, "--headless", "--animation", film},
                 .awaitWindow = false}));
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::error_code missing;
  while (fs::file_size(film + ".new", missing) < 65536 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(fs::file_size(film + ".new", missing), 65536u) << "nothing written while it plays";
  ASSERT_EQ(::kill(game_->Pid(), SIGTERM), 0);
  EXPECT_EQ(game_->WaitExit(kPatience), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(film + ".new"));
  EXPECT_FALSE(fs::exists(film));
}

// What the command line is told wrongly is said in one short line naming what is wrong.
TEST_F(CommandLine, SaysWhatIsWrongInOneShortLine) {
  const std::string replay =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";
  std::string link = "#replay=";
  for (int i = 0; i < 2000; ++i) link += "AbC_";
  std::ofstream(temp_.File("a-file")) << "not a folder";
  const struct {
    std::vector<std::string> args;
    EnvironmentChanges environment;
    int exitCode;
    // The first line, with "@" for the test's folder.
    std::string said;
  } kCases[] = {
      {{"--replay", replay, "--headless"},
       {{"TMPDIR", temp_.File("a-file")}},
       1,
       "snirkel: TMPDIR (@/a-file): not a folder"},
      {{"--replay", replay, "--headless"},
       {{"TMPDIR", temp_.File("nowhere")}},
       1,
       "snirkel: TMPDIR (@/nowhere): no such folder"},
      {{link, "--headless"},
       {},
       2,
       "snirkel: '#replay=AbC_AbC_AbC_AbC_AbC_AbC_AbC_A...' is no option: give a replay "
       "beside options as --replay FILE"},
      {{replay, "--headless"},
       {},
       2,
       "snirkel: '" + replay.substr(0, 37) +
           "...' is no option: give a replay beside options "
           "as --replay FILE"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.said);
    Launch launch{.command = {SNIRKEL_BINARY}, .environment = c.environment, .awaitWindow = false};
    launch.command.insert(launch.command.end(), c.args.begin(), c.args.end());
    ASSERT_NO_FATAL_FAILURE(StartGame(launch));
    EXPECT_EQ(game_->WaitExit(kPatience), c.exitCode);
    std::string said = c.said;
    if (const std::size_t at = said.find('@'); at != std::string::npos) {
      said.replace(at, 1, temp_.File("").substr(0, temp_.File("").size() - 1));
    }
    const std::string log = ReadFile(GameLog());
    EXPECT_EQ(log.substr(0, log.find('\n')), said);
  }
}

// A good replay whose own drive fails under it (here its checkpoint file a link to
// /dev/full, as on a full disk) is no bad replay: the drive's failure is said, naming its
// folder, with exit code 1. (A state folder whose paths are past what the system takes no
// longer fails: its files are opened relative to the folder locked.)
TEST_F(CommandLine, AReplayWhoseOwnDriveFailsSaysSoRatherThanBlamingTheReplay) {
  const std::string replay =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";
  const std::string folder = temp_.File("s");
  std::filesystem::create_directories(folder + "/drive_c/Windows");
  std::filesystem::create_symlink("/dev/full", folder + "/drive_c/Windows/Stack.Dat");
  ASSERT_NO_FATAL_FAILURE(StartGame(
      {.command = {SNIRKEL_BINARY, "--replay", replay, "--headless", "--state-dir", folder},
       .awaitWindow = false}));
  EXPECT_EQ(game_->WaitExit(kPatience), 1);
  const std::string said = ReadFile(GameLog());
  const std::string last =
      "snirkel: drive C: in " + folder + "/drive_c failed; the replay could not be played out\n";
  ASSERT_GE(said.size(), last.size()) << said;
  EXPECT_EQ(said.substr(said.size() - last.size()), last) << said;
  EXPECT_EQ(said.find("does not follow"), std::string::npos) << said;
}

// A replay given the state folder of a game in play takes no part of its drive: the folder
// is locked as a game locks it, and the replay says so and ends.
TEST_F(CommandLine, AReplayOnTheStateFolderOfAGameInPlayLeavesItsDriveAlone) {
  const std::string replay =
      std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";
  const std::string folder = temp_.File("live");
  std::filesystem::create_directories(folder);
  // The live game's lock, as it holds it: its state folder, open and locked.
  const int live = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "in the window");
    Launch launch{.command = {SNIRKEL_BINARY, "--replay", replay, "--state-dir", folder},
                  .awaitWindow = false};
    if (headless) launch.command.push_back("--headless");
    ASSERT_NO_FATAL_FAILURE(StartGame(launch));
    EXPECT_EQ(game_->WaitExit(kPatience), 1);
    EXPECT_EQ(ReadFile(GameLog()), "snirkel: Snirkel is already running on drive C: in " + folder +
                                       "; only one copy at a time can use it\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/drive_c")) << "the live drive was touched";
  }
  ::close(live);
}

// A PNG's pixels in colours, each `scale` times its size.
std::vector<std::uint32_t> Colours(const PngFile& png, int scale = 1) {
  std::vector<std::uint32_t> colours;
  for (int y = 0; y < png.height * scale; ++y) {
    for (int x = 0; x < png.width * scale; ++x) {
      const Rgb c = png.palette[png.pixels[(y / scale) * png.width + x / scale]];
      colours.push_back(c.r << 16 | c.g << 8 | c.b);
    }
  }
  return colours;
}

std::vector<std::uint32_t> Colours(const std::vector<Rgb>& picture) {
  std::vector<std::uint32_t> colours;
  for (const Rgb& c : picture) colours.push_back(c.r << 16 | c.g << 8 | c.b);
  return colours;
}

// --animation films the replay, a frame a step: giflib's own reader finds in it the first
// screen the replay waited on, its last screen, and the game's time with the holds.
TEST_F(CommandLine, FilmsAReplayAsAnAnimatedGif) {
  const std::string replays = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/";
  const std::string golden = std::string(SNIRKEL_SOURCE_DIR) + "/tests/golden/";
  const struct {
    std::string replay;
    int scale;
    // The golden picture of the first screen the replay waits at; empty when that is one
    // of play, which has none.
    std::string first;
    // 0: not counted.
    std::size_t frames;
    int centis;
  } kCases[] = {
      // The title, the menu, the level screen and the playfield each wait for their key and
      // are held 1 s; the first step at speed 5 (20001 passes of 5 us) goes into the top
      // margin, and the game-over screen comes in the same step; it waits for the Enter
      // that ends the program (the end, 3 s), and that Enter clears the screen: 7 frames.
      {"level1-top-margin", 1, "title", 7, 400 + 10 + 300},
      {"level1-top-margin", 3, "title", 7, 400 + 10 + 300},
      // The autopilot's keys wait in the buffer before the title, the menu, level 1's screen
      // and its playfield ask for them, so the first screen it waits at is one of play; the
      // screens of levels 2 and 3 are held 1 s, then 12000000 passes of play, the last
      // screen 3 s.
      {"speed4-level3", 1, "", 0, 200 + 6000 + 300},
      // The screens of levels 2 to 8, 96764866 passes (483.824 s), the win screen as the
      // end; the Enter that ends the program clears it.
      {"win", 1, "", 0, 700 + 48382 + 300},
  };
  std::string error;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.replay + " at " + std::to_string(c.scale));
    const std::string gif = temp_.File(c.replay + ".gif");
    ASSERT_NO_FATAL_FAILURE(StartGame(
        {.command = {SNIRKEL_BINARY, "--replay", replays + c.replay + ".replay", "--headless",
                     "--animation", gif, "--scale", std::to_string(c.scale)},
         .awaitWindow = false}));
    // A whole won game filmed takes a second here and many under the sanitizers: the
    // patience only guards against a hang.
    ASSERT_EQ(game_->WaitExit(std::chrono::minutes(5)), 0) << ReadFile(GameLog());
    const std::optional<GifMovie> movie = ReadGif(gif, error);
    ASSERT_TRUE(movie) << error;
    EXPECT_EQ(movie->width, 640 * c.scale);
    EXPECT_EQ(movie->height, 480 * c.scale);
    EXPECT_TRUE(movie->loops);
    ASSERT_FALSE(movie->frames.empty());
    if (c.frames != 0) {
      EXPECT_EQ(movie->frames.size(), c.frames);
    }
    int centis = 0;
    for (const GifMovie::Frame& frame : movie->frames) {
      centis += frame.delayCentis;
      EXPECT_TRUE(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= movie->width &&
                  frame.y + frame.height <= movie->height);
    }
    EXPECT_EQ(centis, c.centis);
    // After the first, a frame is the rectangle around what changed: its edges each hold a
    // pixel it draws, and each one it draws is a change.
    std::vector<std::uint32_t> shown = Colours(movie->Composed(1));
    for (std::size_t i = 1; i < movie->frames.size(); ++i) {
      const GifMovie::Frame& f = movie->frames[i];
      bool top = false, bottom = false, left = false, right = false, same = false;
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
          const int index = f.pixels[y * f.width + x];
          if (index == f.transparent) continue;
          top |= y == 0, bottom |= y == f.height - 1, left |= x == 0, right |= x == f.width - 1;
          const Rgb c = movie->palette[index];
          std::uint32_t& at = shown[static_cast<std::size_t>(f.y + y) * movie->width + f.x + x];
          same |= at == static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
          at = c.r << 16 | c.g << 8 | c.b;
        }
      }
      ASSERT_TRUE(top && bottom && left && right && !same) << "frame " << i;
    }
    EXPECT_EQ(movie->frames[0].width, movie->width);
    EXPECT_EQ(movie->frames[0].height, movie->height);
    const std::optional<PngFile> last = ReadPng(replays + c.replay + ".png", error);
    ASSERT_TRUE(last) << error;
    EXPECT_TRUE(Colours(movie->Composed(movie->frames.size())) == Colours(*last, c.scale));
    if (c.first.empty()) continue;
    const std::optional<PngFile> first = ReadPng(golden + c.first + ".png", error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(Colours(movie->Composed(1)) == Colours(*first, c.scale));
    // The screens it waited at, each a frame: the menu and level 1's screen.
    ASSERT_GE(movie->frames.size(), 3u);
    for (const auto& [frames, name] : {std::pair{2, "menu"}, std::pair{3, "level-1"}}) {
      const std::optional<PngFile> screen = ReadPng(golden + name + ".png", error);
      ASSERT_TRUE(screen) << error;
      EXPECT_TRUE(Colours(movie->Composed(frames)) == Colours(*screen, c.scale)) << name;
    }
  }
}

// base64url without padding, written out here apart from the program's.
std::string Base64Url(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    }
    for (std::size_t k = 0; k < n + 1; ++k) text += kDigits[(group >> (18 - 6 * k)) & 63];
  }
  return text;
}

// A raw deflate stream of one stored block (RFC 1951 3.2.4), made by hand: the final-block
// bit and type 00, then LEN and its complement NLEN, little-endian, then the bytes.
std::string StoredDeflate(const std::string& bytes, bool spoilNlen = false) {
  const std::size_t n = bytes.size();
  std::string stream = {'\x01', static_cast<char>(n & 0xff), static_cast<char>(n >> 8),
                        static_cast<char>(~n & 0xff), static_cast<char>((~n >> 8) & 0xff)};
  if (spoilNlen) stream[3] = static_cast<char>(stream[3] ^ 0x10);
  return stream + bytes;
}

// A replay travels as a link: the fragment that --replay-link prints plays, alone or at the
// end of a whole link, as the file does; a link cut off or changed is refused in one line
// before anything is made.
TEST_F(CommandLine, PlaysAReplayFromALink) {
  const std::string replays = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/";
  // Runs the program and gives what it said and its exit code.
  const auto run = [this](std::vector<std::string> args) {
    Launch launch{.command = {SNIRKEL_BINARY}, .awaitWindow = false};
    launch.command.insert(launch.command.end(), args.begin(), args.end());
    StartGame(launch);
    const int exitCode = game_->WaitExit(kPatience).value_or(-1);
    return std::pair{ReadFile(GameLog()), exitCode};
  };
  for (const std::string name : {"level1-top-margin", "speed4-level3", "win"}) {
    SCOPED_TRACE(name);
    const std::string file = replays + name + ".replay";
    const auto [fragment, printed] = run({"--replay-link", file});
    ASSERT_EQ(printed, 0) << fragment;
    ASSERT_EQ(fragment.rfind("#replay=", 0), 0u) << fragment;
    ASSERT_EQ(fragment.back(), '\n');
    const std::string link = fragment.substr(0, fragment.size() - 1);
    EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-_",
                                     8),
              std::string::npos);
    const auto fromFile = run({"--replay", file, "--headless"});
    EXPECT_EQ(run({"--replay", link, "--headless"}), fromFile);
    EXPECT_EQ(
        run({"--replay", "https://example.org/games/snirkel.html?from=chat" + link, "--headless"}),
        fromFile);
  }

  const std::string good = "snirkel replay 2\nkey 10 13\nkey 10 53\nkey 10 13\nc 1 786520\n> 9\n";
  const std::string handMade = "#replay=" + Base64Url(StoredDeflate(good));
  EXPECT_EQ(run({"--replay", handMade, "--headless"}),
            std::pair(std::string("the replay stops here (cut short): exit code 0, 40 passes, 0 "
                                  "steps, 0 foods eaten, level 1\n"),
                      0));
  // More than a replay may hold, in a link of a few kilobytes.
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string huge = "snirkel replay 2\n" + std::string(5 << 20, '#');
  std::string bomb(deflateBound(&z, huge.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(huge.data());
  z.avail_in = static_cast<uInt>(huge.size());
  z.next_out = reinterpret_cast<Bytef*>(bomb.data());
  z.avail_out = static_cast<uInt>(bomb.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  bomb.resize(z.total_out);
  deflateEnd(&z);

  const struct {
    std::string name;
    std::string link;
    std::string why;
  } kRefused[] = {
      {"cut", handMade.substr(0, handMade.size() - 3), "cut off or changed"},
      {"cut to the prefix", "https://example.org/snirkel.html#replay=", "cut off or changed"},
      {"length changed", "#replay=" + Base64Url(StoredDeflate(good, true)), "cut off or changed"},
      {"more after the end", handMade + "AAAA", "cut off or changed"},
      {"padded", handMade + "=", "cut off or changed"},
      // A chat program that takes the link for plain base64.
      {"base64, not base64url", handMade.substr(0, 12) + "+" + handMade.substr(13),
       "cut off or changed"},
      {"not a replay inside", "#replay=" + Base64Url(StoredDeflate("hello\n")),
       "line 1: not a Snirkel replay"},
      {"too much", "#replay=" + Base64Url(bomb), "holds more than a replay may"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    const std::string state = temp_.File("refused-state");
    EXPECT_EQ(run({"--replay", c.link, "--headless", "--state-dir", state}),
              std::pair("snirkel: not a replay link: " + c.why + "\n", 2));
    EXPECT_FALSE(std::filesystem::exists(state));
  }
}

}  // namespace
}  // namespace snirkel::testing
