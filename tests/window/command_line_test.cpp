// The command line answers without a display: help and version on stdout, a bad option
// with the usage on stderr and exit code 2, a bad replay in one line with exit code 2, a
// picture that cannot be saved in one line with exit code 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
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
       ":1: made by a newer Snirkel (replay format 7; this one reads format 2)"},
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
  EXPECT_EQ(ReadFile(GameLog()), "snirkel: " + pipe + ": not a file that can be read\n");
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
    // What follows "snirkel: <path>: " on the last line; empty when it is saved.
    std::string said;
  } kCases[] = {
      // Nothing opens its other end: a wait for one would last for ever.
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a file that can be written"},
      {"pipe-beside",
       [](const std::string& p) { ASSERT_EQ(::mkfifo((p + ".new").c_str(), 0600), 0); },
       "not a file that can be written"},
      {"folder", [](const std::string& p) { fs::create_directory(p); },
       "not a file that can be written"},
      {"missing/folder", [](const std::string&) {}, "no such folder"},
      {"device", [](const std::string&) {}, "not a file that can be written"},
      // An older, longer file: replaced whole.
      {"older", [](const std::string& p) { std::ofstream(p) << std::string(5000, 'x'); }, ""},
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
      EXPECT_EQ(ReadFile(GameLog()),
                summary + (c.said.empty() ? "" : "snirkel: " + picture + ": " + c.said + "\n"));
      if (!c.said.empty()) continue;
      EXPECT_FALSE(fs::exists(picture + ".new"));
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
    ASSERT_EQ(game_->WaitExit(kPatience), 0) << ReadFile(GameLog());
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
