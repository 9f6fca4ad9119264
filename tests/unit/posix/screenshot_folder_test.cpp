// Where screenshots go, from the environment and the user-dirs file, and what they are called.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "picture/screenshot.h"
#include "tests/support/temp_dir.h"

namespace snirkel::testing {
namespace {

TEST(ScreenshotFolder, TheUserDirsFileNamesThePicturesFolder) {
  struct Row {
    const char* text;
    std::optional<std::string> folder;
  };
  // Spaces before the name are allowed, a slash at the end is dropped, and of two settings the
  // last counts. "$HOMEWORK" must not be taken for "$HOME" with "WORK" after it, which would give
  // /home/uWORK/x.
  const Row rows[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics/\"\n",
       "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},     // set to home: none
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},    // the same
      {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},  // relative
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/a\\\"b\"\n", std::nullopt},  // escapes are not read
      {"XDG_PICTURES_DIR=\"$HOME/P\" extra\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/P\n", std::nullopt},  // unclosed
      {"XDG_PICTURES_DIR=$HOME/P\n", std::nullopt},    // unquoted
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PicturesFolderFromUserDirs(row.text, "/home/u"), row.folder) << row.text;
  }
}

TEST(ScreenshotFolder, TheFirstFolderThatExistsElseTheStateFolder) {
  TempDir temp;
  const std::string home = temp.File("home");
  std::filesystem::create_directories(home + "/.config");
  std::map<std::string, std::string> variables{{"HOME", home}};
  // Answers as getenv does, with null for a variable that is not set. The map is held by
  // reference, so a change made between two calls counts in the next.
  const auto lookup = [&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
  const std::string state = temp.File("state");
  EXPECT_EQ(ScreenshotFolder(lookup, state), state);
  std::filesystem::create_directories(home + "/Pictures");
  EXPECT_EQ(ScreenshotFolder(lookup, state), home + "/Pictures");
  std::filesystem::create_directories(home + "/Bilder");
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before the next call reads it.
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(ScreenshotFolder(lookup, state), home + "/Bilder");
  // A folder that does not exist is passed over even when the environment names it, and the
  // user-dirs file decides.
  variables["XDG_PICTURES_DIR"] = temp.File("missing");
  EXPECT_EQ(ScreenshotFolder(lookup, state), home + "/Bilder");
  // The environment comes before the file, and here the home folder itself is accepted, though the
  // same setting in the user-dirs file counts as none.
  variables["XDG_PICTURES_DIR"] = home;
  EXPECT_EQ(ScreenshotFolder(lookup, state), home);
}

// Nothing in the user-dirs file's place may make F12 wait or read without end.
TEST(ScreenshotFolder, AHostileUserDirsFileIsPassedOver) {
  TempDir temp;
  const std::string home = temp.File("home");
  std::filesystem::create_directories(home + "/.config");
  // There to be found once the user-dirs file is given up; without it the answer would be the
  // state folder.
  std::filesystem::create_directories(home + "/Pictures");
  const std::string userDirs = home + "/.config/user-dirs.dirs";
  const auto lookup = [&](const char* name) -> const char* {
    return std::string_view(name) == "HOME" ? home.c_str() : nullptr;
  };
  ::alarm(10);  // a wait here would otherwise hang the suite
  // Opening a pipe to read normally waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(userDirs.c_str(), 0644), 0);
  EXPECT_EQ(ScreenshotFolder(lookup, temp.File("state")), home + "/Pictures");
  // The pipe has to go first, since create_symlink fails on a name already in use.
  std::filesystem::remove(userDirs);
  std::filesystem::create_symlink("/dev/zero", userDirs);
  EXPECT_EQ(ScreenshotFolder(lookup, temp.File("state")), home + "/Pictures");
  ::alarm(0);
}

TEST(ScreenshotName, DateAndTimeAndANumberWhenTaken) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 11 is December. The 5 minutes must come out as
  // "05", giving "110512".
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 22;
  when.tm_hour = 11;
  when.tm_min = 5;
  when.tm_sec = 12;
  // Number 0 adds nothing to the name; 2 adds "-2" before the ending.
  EXPECT_EQ(ScreenshotName(when, 0), "snirkel-2026-12-22-110512.png");
  EXPECT_EQ(ScreenshotName(when, 2), "snirkel-2026-12-22-110512-2.png");
}

}  // namespace
}  // namespace snirkel::testing
