// The checkpoint file's failures, end to end: the program runs into a real fault of the
// host and stops the way the original did, with a failing exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/full_disk.h"
#include "tests/support/golden.h"
#include "tests/support/picture.h"
#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

namespace fs = std::filesystem;

// The two lines the stop prints from the top-left corner, over what the screen showed: the
// message on row 1 and the prompt on row 3, as in the golden picture of that stop.
void ExpectStopLines(const Screen& actual, const std::string& golden, int messageColumns) {
  const Picture expected = Golden(golden);
  ASSERT_FALSE(expected.colours.empty());
  const Picture shown = PictureOf(actual);
  const struct { int row, columns; } lines[] = {{1, messageColumns}, {3, 31}};
  for (const auto& line : lines) {
    for (int y = (line.row - 1) * Screen::kCellHeight; y < line.row * Screen::kCellHeight; ++y) {
      for (int x = 0; x < line.columns * Screen::kCellWidth; ++x) {
        ASSERT_EQ(shown.At(x, y), expected.At(x, y)) << "row " << line.row << " x " << x;
      }
    }
  }
}

TEST(ErrorStop, HostFaultsDuringPlay) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& windows)> fault;
    const char* message;
    const char* golden;
    // The next step played on a disk with no room left.
    bool full = false;
  };
  const Case cases[] = {
      {"the folder removed while the game runs", [](const fs::path& w) { fs::remove_all(w); },
       "Path not found", "path-not-found"},
      {"a folder where the file should be",
       [](const fs::path& w) {
         fs::remove(w / "Stack.Dat");
         fs::create_directory(w / "Stack.Dat");
       },
       "Path/File access error", "access-error"},
      {"the disk full", [](const fs::path&) {}, "Disk full", "disk-full", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path windows = dir.path() / "Windows";
    fs::create_directory(windows);
    HeadlessGame game((windows / "Stack.Dat").string());
    for (KeyText key : {keys::kEnter, keys::Char('3'), keys::kEnter, keys::kDown}) game.Press(key);
    // A few steps of play first, so the file exists and holds a checkpoint.
    ASSERT_TRUE(
        game.session.RunUntil([](const Session& s) { return s.game.g.headY >= 66; }, 1'000'000));
    const std::string before = FileBytes((windows / "Stack.Dat").string());
    ASSERT_FALSE(before.empty());
    c.fault(windows);
    {
      // Windows has no limit on a file's size to make a full disk with.
      std::optional<FullDisk> full;
      if (c.full && !full.emplace().Available()) continue;
      ASSERT_TRUE(game.session.RunUntil(
          [](const Session& s) { return s.routine == Routine::ErrorPause; }, 100'000));
    }
    // The last checkpoint whole, not the part of the next that found room.
    if (c.full) {
      EXPECT_EQ(FileBytes((windows / "Stack.Dat").string()), before);
    }
    const std::string line = std::string(c.message) + " in module SNIRKEL  at address 0D2E:1F42";
    ExpectStopLines(game.screen(), c.golden, static_cast<int>(line.size()));
    ASSERT_EQ(game.host.errors.size(), 1u);
    EXPECT_EQ(game.host.errors[0], line);
    // The pause is 0.1 s, 20000 passes: a key typed halfway through it is dropped, and the
    // first one after it ends the program.
    EXPECT_TRUE(game.session.RunPasses(10'000));
    EXPECT_EQ(game.routine(), Routine::ErrorPause) << "the pause was over within 0.05 s";
    game.Press(keys::kEnter);
    EXPECT_TRUE(game.session.RunPasses(11'000));
    EXPECT_EQ(game.routine(), Routine::ErrorWaitKey) << "still pausing after 0.105 s";
    game.Press(keys::Char(' '));
    EXPECT_EQ(game.session.Run(), 1);
  }
}

TEST(ErrorStop, OverflowInTheRulesStopsInsteadOfWrapping) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.PlayFrom(66, 66, "Right", 2147483647);
  f.g().idleCount = 2147483647;
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.game.routine(), Routine::StopWithError);
  EXPECT_EQ(f.game.host.errors.at(0), "Overflow in module SNIRKEL  at address 0D2E:0C06");
}

}  // namespace
}  // namespace snirkel::testing
