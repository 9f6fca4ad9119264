// The real window put back where it was left, and where it opens when the file is damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using RememberedWindow = WindowTest;

TEST_F(RememberedWindow, ScaleAndPositionComeBackAndADamagedFileIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 1400, .height = 1000}));
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ResizeWindow(700, 520);
  MoveWindow(100, 50);
  ASSERT_TRUE(Shows(Golden("title"), {1, 30, 20}));
  ASSERT_EQ(CloseGame(), 0) << ReadFile(GameLog());
  EXPECT_EQ(ReadStateFile("window.conf"), "scale=1\nx=100\ny=50\n");

  ASSERT_NO_FATAL_FAILURE(StartGame());
  std::optional<Geometry> where = x_->Where(window_);
  ASSERT_TRUE(where);
  EXPECT_EQ(where->x, 100);
  EXPECT_EQ(where->y, 50);
  EXPECT_EQ(where->width, 640);
  EXPECT_EQ(where->height, 480);
  ASSERT_EQ(CloseGame(), 0) << ReadFile(GameLog());

  // Damaged: the first run's place, the largest scale in the middle of the desktop.
  std::ofstream(StateFolder() + "/window.conf") << "scale=1\nx=100\n";
  ASSERT_NO_FATAL_FAILURE(StartGame());
  where = x_->Where(window_);
  ASSERT_TRUE(where);
  EXPECT_EQ(where->x, (1400 - 1280) / 2);
  EXPECT_EQ(where->width, 1280);
  EXPECT_TRUE(Shows(Golden("title"), {2, 0, 0}));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

}  // namespace
}  // namespace snirkel::testing
