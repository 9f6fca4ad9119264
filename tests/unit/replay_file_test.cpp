/*
 * Checks how replay files are named, which ones are deleted to make room, and what is on disk
 * after a replay is created, written and closed. The choice of what to delete is tried first on
 * plain lists of entries with a fixed clock, with no disk involved. The later tests go through
 * ReplayFile::Create in temporary folders, where making a new replay also clears out old ones
 * under "replays". Several of them rely on a ReplayFile being destroyed at the end of a loop turn
 * or block, since a replay without a line is deleted then. Failed writes are provoked with
 * /dev/full, and those parts are skipped where it cannot be opened.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay/file.h"
#include "tests/support/temp_dir.h"

namespace snirkel {
namespace {

using snirkel::testing::TempDir;

TEST(ReplayFileTest, NamesByDateAndTime) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 126 and 11 give 2026-12. Hour, minute and
  // second have one digit each, to show that they are padded: 8, 5 and 3 become 080503.
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 24;
  local.tm_hour = 8;
  local.tm_min = 5;
  local.tm_sec = 3;
  EXPECT_EQ(ReplayName(local, 0), "2026-12-24-080503.replay");
  // A number other than 0 is added after the time, which keeps apart names made in the same
  // second.
  EXPECT_EQ(ReplayName(local, 12), "2026-12-24-080503-12.replay");
}

// The write time decides the order, not the date in the name. A time later than kNow ranks below
// every past one, and equal times fall back on the name with its last number compared as a number.
TEST(ReplayFileTest, RemovesTheLeastLatelyWrittenReplaysAndNothingElse) {
  // The clock now, in the entries' unit: they are written at 0, 1, 2...
  constexpr std::int64_t kNow = 100;
  const auto at = [](std::vector<std::string> names) {
    // Written in the order given, a second apart, each with a line in it.
    std::vector<ReplayEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The 17 is the size in bytes. It has to be above 0, or the entry would count as an empty
      // replay and go whatever its age.
      entries.push_back({names[i], static_cast<std::int64_t>(i), 17});
    }
    return entries;
  };
  const struct {
    const char* what;
    std::vector<ReplayEntry> entries;
    // Counts the replay about to be made as well, so at most keep - 1 of the entries stay: two
    // entries lose none with keep 3, and the older one with keep 2.
    std::size_t keep;
    // Compared as a whole vector, so the order counts too: the oldest comes first.
    std::vector<std::string> removed;
  } kCases[] = {
      {"none", {}, 3, {}},
      {"room for all", at({"2026-12-23-235959.replay", "2026-12-24-080503.replay"}), 3, {}},
      {"the older goes",
       at({"2026-12-23-235959.replay", "2026-12-24-080503.replay"}),
       2,
       {"2026-12-23-235959.replay"}},
      {"named by a clock once set ahead, written before the newer game",
       at({"2030-01-01-120000.replay", "2030-01-02-120000.replay", "2026-12-24-080503.replay"}),
       2,
       {"2030-01-01-120000.replay", "2030-01-02-120000.replay"}},
      {"written in one second: the names' numbers order them, and 10 comes after 9",
       {{"2026-12-24-080503-10.replay", 5, 9},
        {"2026-12-24-080503-9.replay", 5, 9},
        {"2026-12-24-080503.replay", 5, 9}},
       2,
       {"2026-12-24-080503.replay", "2026-12-24-080503-9.replay"}},
      // A full disk's: it plays nothing, and they would pile up.
      {"an empty replay takes no place and goes",
       {{"2026-12-24-080503.replay", 1, 40}, {"2026-12-24-080504.replay", 2, 0}},
       2,
       {"2026-12-24-080504.replay"}},
      // Written while the clock was ahead, then put right: whatever the times say, the
      // games written since are the newer.
      {"written in the future, before the games since the clock was put right",
       {{"2030-01-01-120000.replay", kNow + 1000, 9},
        {"2030-01-01-120001.replay", kNow + 1001, 9},
        {"2026-12-24-080503.replay", kNow - 2, 9},
        {"2026-12-24-080504.replay", kNow - 1, 9}},
       3,
       {"2030-01-01-120000.replay", "2030-01-01-120001.replay"}},
      {"written at this very moment: not the future",
       {{"2026-12-24-080504.replay", kNow, 9}, {"2026-12-24-080503.replay", kNow - 1, 9}},
       2,
       {"2026-12-24-080503.replay"}},
      {"other files never go",
       at({"notes.txt", "2026-12-24-080503.replay.txt", "2026-12-24-080503-0.replay",
           "2026-12-24-08050x.replay", "x2026-12-24-080503.replay", "2026-12-24-080503-1x.replay",
           "2026-12-24-080503.replay"}),
       1,
       {"2026-12-24-080503.replay"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ReplaysToRemove(c.entries, c.keep, kNow), c.removed) << c.what;
  }
}

TEST(ReplayFileTest, KeepsTheNewestTwentyAndWritesEachLineAtOnce) {
  const TempDir temp;
  const std::filesystem::path folder = temp.path() / "replays";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "keep-me.txt") << "mine";
  const std::time_t start = 1'800'000'000;
  std::string last;
  // Each turn uses a start one second later, so the names differ without a number at the end. The
  // file is closed at the end of the turn and stays, because it has a line in it.
  for (int i = 0; i < 25; ++i) {
    std::string error;
    const std::unique_ptr<ReplayFile> file =
        ReplayFile::Create(temp.path().string(), start + i, error);
    ASSERT_TRUE(file) << error;
    file->Write("snirkel replay 2\n");
    // Read through a second stream while the replay is still open: the line is there only if Write
    // has already handed it to the system. Text held back until closing would make getline fail.
    std::ifstream written(file->Path());
    std::string line;
    EXPECT_TRUE(std::getline(written, line));
    EXPECT_EQ(line, "snirkel replay 2");
    last = file->Path();
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The one extra is keep-me.txt, which neither counts as a replay nor is removed.
  EXPECT_EQ(names.size(), kReplaysKept + 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "keep-me.txt"));
  EXPECT_TRUE(std::filesystem::exists(last));
  // Two in one second get two names.
  const TempDir other;
  std::string error;
  const auto a = ReplayFile::Create(other.path().string(), start, error);
  ASSERT_TRUE(a) << error;
  // Without a line the first replay would be empty, and the next Create clears empty replays away,
  // so the two names would no longer have to differ.
  a->Write("snirkel replay 2\n");
  const auto b = ReplayFile::Create(other.path().string(), start, error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_NE(a->Path(), b->Path());
}

TEST(ReplayFileTest, FutureNamesNeverPushOutTheGamesJustPlayedAndALinkedFolderIsFollowed) {
  const TempDir temp;
  // The replays folder is a link into another folder, as players keep them.
  std::filesystem::path real = temp.path() / "elsewhere";
  std::filesystem::create_directories(real);
  std::filesystem::create_directories(temp.path() / "state");
  // With an error code the call reports a failure here and does not throw, so the test can go on
  // with a plain folder.
  std::error_code unlinked;
  std::filesystem::create_directory_symlink(real, temp.path() / "state" / "replays", unlinked);
  // Wine makes no links; there the future names are tried in a plain folder.
  if (unlinked) {
    real = temp.path() / "state" / "replays";
    std::filesystem::create_directories(real);
  }
  // The twenty files carry names from 2030 but were written an hour ago. The games below are named
  // for January 2027, so ordering by name would delete the first of them when the second starts;
  // ordering by write time keeps both.
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (int day = 1; day <= 20; ++day) {
    const std::filesystem::path future = real / ("2030-01-" + std::string(day < 10 ? "0" : "") +
                                                 std::to_string(day) + "-120000.replay");
    std::ofstream(future) << "snirkel replay 2\n";
    std::filesystem::last_write_time(future, anHourAgo);
  }
  std::vector<std::string> played;
  for (int game = 0; game < 2; ++game) {
    std::string error;
    const std::unique_ptr<ReplayFile> file =
        ReplayFile::Create((temp.path() / "state").string(), 1'800'000'000 + game, error);
    ASSERT_TRUE(file) << error;
    file->Write("snirkel replay 2\n");
    played.push_back(file->Path());
  }
  for (const std::string& path : played) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  // Counted in the real folder, not through the link: 20 old files and 2 games, less the 2 that
  // made room.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real),
                          std::filesystem::directory_iterator()),
            static_cast<std::ptrdiff_t>(kReplaysKept));
}

// Twelve replays written while the clock was a year ahead, then put right: the eleven
// games played since are all kept, and the future ones make room for them.
TEST(ReplayFileTest, GamesPlayedAfterTheClockWasPutRightAreKept) {
  const TempDir temp;
  const std::filesystem::path folder = temp.path() / "replays";
  std::filesystem::create_directories(folder);
  // 9000 hours are 375 days. These write times lie ahead of the clock, so a plain newest-first
  // order would keep all twelve files and delete games from the ninth one on.
  const auto aYearAhead = std::filesystem::file_time_type::clock::now() + std::chrono::hours(9000);
  for (int i = 0; i < 12; ++i) {
    const std::filesystem::path future =
        folder / ("2031-06-01-1200" + std::to_string(10 + i) + ".replay");
    std::ofstream(future) << "snirkel replay 3\n";
    std::filesystem::last_write_time(future, aYearAhead + std::chrono::seconds(i));
  }
  std::vector<std::string> played;
  for (int game = 0; game < 11; ++game) {
    std::string error;
    // Adding the game's number gives each a name of its own even when all are made within one
    // second. The write times still come from the real clock.
    const std::unique_ptr<ReplayFile> file =
        ReplayFile::Create(temp.path().string(), std::time(nullptr) + game, error);
    ASSERT_TRUE(file) << error;
    file->Write("snirkel replay 3\n");
    played.push_back(file->Path());
  }
  for (const std::string& path : played) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  // 12 future files and 11 games make 23, so three of the future ones have to go.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            static_cast<std::ptrdiff_t>(kReplaysKept));
}

// A game on a full disk leaves no empty replay behind, and one left by an older version
// goes when the next game starts.
TEST(ReplayFileTest, AReplayCutOffBeforeItsFirstLineIsRemoved) {
  const TempDir temp;
  const std::filesystem::path folder = temp.path() / "replays";
  std::filesystem::create_directories(folder);
  const std::filesystem::path left = folder / "2026-12-24-080503.replay";
  // The braces create a temporary that leaves an empty file. With parentheses the line would be
  // read as declaring another variable named left.
  std::ofstream{left};
  std::string error;
  std::unique_ptr<ReplayFile> file = ReplayFile::Create(temp.path().string(), 1'800'000'000, error);
  ASSERT_TRUE(file) << error;
  EXPECT_FALSE(std::filesystem::exists(left));
  // Copied before the reset, since the path cannot be asked of a destroyed object.
  const std::string made = file->Path();
  file.reset();
  EXPECT_FALSE(std::filesystem::exists(made)) << "a replay with no line in it";

  // Opening /dev/full succeeds, but writes to it fail with "No space left on device". The checks
  // above have already run if the test is skipped here.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  const std::string cut = (folder / "2026-12-24-080505.replay").string();
  std::ofstream{cut};
  ::testing::internal::CaptureStderr();
  {
    // The stream leads to /dev/full while the path names a real empty file, so the write fails and
    // there is still a file whose removal can be checked.
    ReplayFile onAFullDisk(full, cut, true);
    onAFullDisk.Write("snirkel replay 3\n");
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(cut));
}

TEST(ReplayFileTest, SaysWhyWhenTheFolderCannotBeMade) {
  const TempDir temp;
  // A plain file named "replays" keeps a folder of that name from being made, so Create has to
  // return null and name the obstacle in error.
  std::ofstream(temp.path() / "replays") << "a file in the way";
  std::string error;
  EXPECT_FALSE(ReplayFile::Create(temp.path().string(), 0, error));
  EXPECT_NE(error.find("replays"), std::string::npos) << error;
}

// A full disk loses the rest of the replay, never the game: one line says so, once.
TEST(ReplayFileTest, AFailedWriteIsSaidOnceAndTheGameGoesOn) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  ::testing::internal::CaptureStderr();
  {
    // The block ends before the captured text is read, so whatever closing the file prints is
    // compared too. Two writes must still give exactly one line.
    ReplayFile file(full, "/dev/full");
    file.Write("snirkel replay 2\n");
    file.Write("key 5 13\n");
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "snirkel: cannot write the replay /dev/full: No space left on device; the rest goes "
            "unrecorded\n");
}

}  // namespace
}  // namespace snirkel
