// F12 in the real window: a 16-colour PNG equal to the screen, read back with libpng.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_file.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using Screenshot = WindowTest;

TEST_F(Screenshot, F12SavesTheScreenMemoryAsA16ColourPngAndNeverOverwrites) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  const std::string pictures = temp_.File("pictures");
  std::filesystem::create_directories(pictures);
  ASSERT_NO_FATAL_FAILURE(StartGame({.environment = {{"XDG_PICTURES_DIR", pictures}}}));
  ASSERT_TRUE(Shows(Golden("title")));
  // Within a second or two: the names differ by a number, not by the time.
  Type({"F12", "F12", "F12"});
  const std::vector<std::string> saved = AwaitPngs(pictures, 3, kPatience);
  ASSERT_EQ(saved.size(), 3u) << ReadFile(GameLog());
  const Picture expected = Golden("title");
  for (const std::string& path : saved) {
    EXPECT_NE(ReadFile(GameLog()).find("snirkel: screenshot saved to " + path + "\n"),
              std::string::npos)
        << ReadFile(GameLog());
    EXPECT_EQ(ScreenshotDifferences(path, expected), "");
  }
  // F12 is the window's: the title still waits for Enter.
  ASSERT_TRUE(Shows(expected));
  EXPECT_EQ(CloseGame(), 0);
}

}  // namespace
}  // namespace snirkel::testing
