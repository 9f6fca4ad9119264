// The file that keeps the window's place between runs: a strict reader, a safe writer.
#include "host/desktop/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace snirkel::testing {
namespace {

constexpr const char* kValid = "scale=3\nx=-20\ny=1040\n";

TEST(WindowPlaceFile, ReadsOnlyWhatItWrites) {
  EXPECT_EQ(ParseWindowPlace(kValid), (WindowPlace{3, -20, 1040}));
  EXPECT_EQ(ParseWindowPlace(FormatWindowPlace({16, 100000, -100000})),
            (WindowPlace{16, 100000, -100000}));
  const char* damaged[] = {
      "",
      "scale=3\nx=-20\n",                // a line missing
      "scale=3\nx=-20\ny=1040",          // no line end
      "scale=3\r\nx=-20\r\ny=1040\r\n",  // CR LF
      "x=-20\nscale=3\ny=1040\n",        // out of order
      "scale=3\nx=-20\ny=1040\ny=1\n",   // more after
      "scale=0\nx=0\ny=0\n",             // no picture at scale 0
      "scale=17\nx=0\ny=0\n",
      "scale=1\nx=100001\ny=0\n",
      "scale=1\nx=99999999999\ny=0\n",
      "scale=+1\nx=0\ny=0\n",
      "scale=01\nx=0\ny=0\n",
      "scale=1\nx=-0\ny=0\n",
      "scale= 1\nx=0\ny=0\n",
      "scale=1 \nx=0\ny=0\n",
      "scale=1\nx=\ny=0\n",
      "scale=1\nx=-\ny=0\n",
      "scale=1\nx=1e3\ny=0\n",
      "Scale=1\nx=0\ny=0\n",
      "scale=1\nx=0\ny=0\n\n",
  };
  for (const char* text : damaged) EXPECT_EQ(ParseWindowPlace(text), std::nullopt) << text;
  // Every cut and every flipped byte of a good file: refused or read, never more.
  const std::string good = kValid;
  for (std::size_t i = 0; i < good.size(); ++i) {
    EXPECT_EQ(ParseWindowPlace(good.substr(0, i)), std::nullopt) << i;
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = good;
      flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
      const std::optional<WindowPlace> place = ParseWindowPlace(flipped);
      if (place) {
        EXPECT_EQ(FormatWindowPlace(*place), flipped);
      }
    }
  }
}

TEST(WindowPlaceFile, LoadsWhatWasSavedAndIgnoresAnythingElse) {
  TempDir temp;
  const std::string folder = temp.path().string();
  EXPECT_EQ(LoadWindowPlace(folder), std::nullopt);
  std::string error;
  ASSERT_TRUE(SaveWindowPlace(folder, {2, 10, 20}, error)) << error;
  EXPECT_EQ(LoadWindowPlace(folder), (WindowPlace{2, 10, 20}));
  EXPECT_FALSE(std::filesystem::exists(folder + "/window.conf.new"));
  std::ofstream(folder + "/window.conf") << std::string(1000, 'x');
  EXPECT_EQ(LoadWindowPlace(folder), std::nullopt);
  std::filesystem::remove(folder + "/window.conf");
  std::filesystem::create_directory(folder + "/window.conf");
  EXPECT_EQ(LoadWindowPlace(folder), std::nullopt);
  EXPECT_FALSE(SaveWindowPlace(folder, {2, 10, 20}, error));
  EXPECT_NE(error.find("window.conf"), std::string::npos) << error;
}

// No file in the place file's stead may make start-up or exit wait or read without end.
TEST(WindowPlaceFile, HostileFilesAreRefusedWithoutWaiting) {
  TempDir temp;
  const std::string folder = temp.path().string();
  ::alarm(10);  // a wait here would otherwise hang the suite
  ASSERT_EQ(::mkfifo((folder + "/window.conf").c_str(), 0644), 0);
  EXPECT_EQ(LoadWindowPlace(folder), std::nullopt);
  std::filesystem::remove(folder + "/window.conf");
  std::filesystem::create_symlink("/dev/zero", folder + "/window.conf");
  EXPECT_EQ(LoadWindowPlace(folder), std::nullopt);
  ::alarm(0);
}

// The place that cannot be saved is said in one line naming what is in the way.
TEST(WindowPlaceFile, WhatKeepsThePlaceFromBeingSavedIsNamed) {
  const struct {
    const char* name;
    std::function<void(const std::string& folder)> lay;
    std::string said;  // after "FOLDER/window.conf: "; "@" is the folder
  } kCases[] = {
      {"a loop of links",
       [](const std::string& folder) {
         std::filesystem::create_symlink("other", folder + "/window.conf");
         std::filesystem::create_symlink("window.conf", folder + "/other");
       },
       "a loop of links"},
      {"a link to a device",
       [](const std::string& folder) {
         std::filesystem::create_symlink("/dev/zero", folder + "/window.conf");
       },
       "a device"},
      {"a pipe beside it",
       [](const std::string& folder) {
         ASSERT_EQ(::mkfifo((folder + "/window.conf.new").c_str(), 0644), 0);
       },
       "@/window.conf.new: a pipe"},
  };
  ::alarm(10);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const std::string folder = temp.path().string();
    c.lay(folder);
    std::string error;
    EXPECT_FALSE(SaveWindowPlace(folder, {2, 10, 20}, error));
    std::string said = c.said;
    if (said[0] == '@') said.replace(0, 1, folder);
    EXPECT_EQ(error, folder + "/window.conf: " + said);
  }
  ::alarm(0);
}

}  // namespace
}  // namespace snirkel::testing
