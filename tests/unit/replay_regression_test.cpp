// Whole games recorded once, played again: the last screen, the checkpoint file and the
// line that says how each went must come out as they did when they were recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/drive_setup.h"
#include "app/replay_headless.h"
#include "replay/load.h"
#include "tests/support/file_bytes.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace snirkel {
namespace {

using snirkel::testing::FileBytes;
using snirkel::testing::TempDir;

std::string ReplayPath(const std::string& name, const std::string& extension) {
  return std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/" + name + extension;
}

// A replay's text played on the test machine, on a drive of its own.
struct Played {
  std::string summary;
  std::string checkpoint;
  std::unique_ptr<HeadlessPlayback> playback;
};

Played Play(std::string_view text) {
  Played played;
  ReplayError error;
  const std::optional<Replay> replay = ParseReplay(text, error);
  if (!replay) {
    played.summary = std::to_string(error.line) + ": " + error.message;
    return played;
  }
  const TempDir temp;
  std::string reason;
  const std::optional<std::string> checkpoint = PrepareCheckpoint(temp.path().string(), reason);
  if (!checkpoint) {
    played.summary = reason;
    return played;
  }
  played.playback = std::make_unique<HeadlessPlayback>(*checkpoint);
  const PlaybackOutcome outcome = played.playback->Play(*replay);
  played.summary = outcome.mismatch ? "mismatch: " + outcome.mismatch->message : outcome.summary;
  played.checkpoint = FileBytes(*checkpoint);
  return played;
}

TEST(ReplayRegressionTest, RecordedGamesPlayAgainAsTheyWent) {
  const struct {
    std::string name;
    std::string summary;
    // The golden end screen the game waited on for its last key; the Enter that ends the
    // program clears the screen, so the last screen alone would show nothing of it.
    std::string lastWait;
  } kCases[] = {
      // Recorded in the real window: Enter, 5, Enter, Up into the top margin, Enter.
      {"level1-top-margin",
       "game over: exit code 0, 893234 passes, 1 steps, 0 foods eaten, level 1", "game-over"},
      // The autopilot at speed 4, stopped in level 3 as a closed window stops a game.
      {"speed4-level3",
       "closed as recorded: exit code 0, 12000000 passes, 1199 steps, 47 foods eaten, level 3", ""},
      // Recorded in the real window: Enter, 5, Enter, Down, the drive's Windows folder taken
      // away in play, Space on the error stop. The recorded failure stops it again.
      {"path-not-found-in-play",
       "stopped with an error: exit code 1, 115311 passes, 3 steps, 0 foods eaten, level 1", ""},
      // The autopilot at speed 5, all eight levels to the win screen and Enter.
      {"win", "won: exit code 0, 96764866 passes, 4838 steps, 160 foods eaten, level 9", "win"},
      // Recorded by the Windows program in a window under Wine, steered by xdotool from its
      // checkpoint file: five foods in level 1, the window closed in play.
      {"recorded-by-windows",
       "closed as recorded: exit code 0, 3970502 passes, 146 steps, 5 foods eaten, level 1", ""},
      // Recorded in the browser page (tests/web/record_page_game.mjs): three foods steered
      // to by what the canvas showed, up into the top margin, Enter on the game-over screen.
      {"recorded-by-page",
       "game over: exit code 0, 2042001 passes, 84 steps, 3 foods eaten, level 1", "game-over"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Played played = Play(FileBytes(ReplayPath(c.name, ".replay")));
    EXPECT_EQ(played.summary, c.summary);
    ASSERT_TRUE(played.playback);
    EXPECT_EQ(testing::CheckPictureFile(ReplayPath(c.name, ".png"),
                                        played.playback->session.console.screen),
              "");
    if (std::getenv("SNIRKEL_UPDATE_GOLDENS") != nullptr) {
      std::ofstream(ReplayPath(c.name, ".dat"), std::ios::binary) << played.checkpoint;
    }
    EXPECT_EQ(played.checkpoint, FileBytes(ReplayPath(c.name, ".dat")));
    if (c.lastWait.empty()) continue;
    // The same game with its window closed at the pass that took the last key instead.
    const std::string whole = FileBytes(ReplayPath(c.name, ".replay"));
    const std::size_t lastKey = whole.rfind("\nkey ");
    ASSERT_NE(lastKey, std::string::npos);
    const std::size_t passEnd = whole.find(' ', lastKey + 5);
    const std::string closed = whole.substr(0, lastKey + 1) + "end " +
                               whole.substr(lastKey + 5, passEnd - (lastKey + 5)) + " 0\n";
    const Played waiting = Play(closed);
    ASSERT_TRUE(waiting.playback) << waiting.summary;
    EXPECT_EQ(waiting.summary.rfind("closed as recorded: exit code 0", 0), 0u) << waiting.summary;
    EXPECT_EQ(testing::CheckGolden(c.lastWait, waiting.playback->session.console.screen), "");
  }
}

// The recorded failure is what stops the game: moved one pass on, it is one the game did
// not have; without it, as a replay of format 2 has none, the game plays on to the end.
TEST(ReplayRegressionTest, TheRecordedFailureStopsTheGameWhereItFailed) {
  const std::string whole = FileBytes(ReplayPath("path-not-found-in-play", ".replay"));
  const std::string fail = "\nfail 60004 ";
  const std::size_t at = whole.find(fail);
  ASSERT_NE(at, std::string::npos);
  const struct {
    std::string text;
    std::string summary;
  } kCases[] = {
      {whole.substr(0, at) + "\nfail 60005 " + whole.substr(at + fail.size()),
       "mismatch: a file call of the recorded run failed at pass 80239, the game's did not"},
      // The Space's gap counts from the pass of the failure, 60004 passes on.
      {"snirkel replay 2" + whole.substr(whole.find('\n'), at - whole.find('\n')) +
           "\nkey 95076 32\nend 1 1\n",
       "closed as recorded: exit code 1, 115311 passes, 4 steps, 0 foods eaten, level 1"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Play(c.text).summary, c.summary);
  }
}

// A crash or a power cut leaves a replay cut anywhere: cut at every byte, it plays up to its
// last whole line and ends there.
TEST(ReplayRegressionTest, AReplayCutAnywherePlaysUpToItsLastWholeLine) {
  const std::string whole = FileBytes(ReplayPath("level1-top-margin", ".replay"));
  ASSERT_FALSE(whole.empty());
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const std::string_view kept = std::string_view(whole).substr(0, cut);
    const std::size_t lastEnd = kept.rfind('\n');
    std::string expected = "1: empty: the recording was cut off before its first line";
    if (lastEnd != std::string_view::npos) {
      // The pass of the last whole line: the gaps of the whole lines after the header, added
      // up here apart from the reader.
      std::istringstream lines(std::string(kept.substr(0, lastEnd + 1)));
      std::string line;
      std::uint64_t pass = 0;
      for (std::getline(lines, line); std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        std::uint64_t gap = 0;
        words >> kind >> gap;
        pass += gap;
      }
      expected =
          "the replay stops here (cut short): exit code 0, " + std::to_string(pass) + " passes";
    }
    const Played played = Play(kept);
    EXPECT_EQ(played.summary.substr(0, expected.size()), expected) << "cut at byte " << cut;
  }
}

}  // namespace
}  // namespace snirkel
