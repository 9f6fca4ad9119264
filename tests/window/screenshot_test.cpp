// F12 in the real window: a 16-colour PNG equal to the screen, read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/png_file.h"
#include "tests/window/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Pngs(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") found.push_back(entry.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

using Screenshot = WindowTest;

TEST_F(Screenshot, F12SavesTheScreenMemoryAsA16ColourPngAndNeverOverwrites) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  const std::string pictures = temp_.File("pictures");
  std::filesystem::create_directories(pictures);
  ASSERT_NO_FATAL_FAILURE(StartGame({.environment = {{"XDG_PICTURES_DIR", pictures}}}));
  ASSERT_TRUE(Shows(Golden("title")));
  // Within a second or two: the names differ by a number, not by the time.
  Type({"F12", "F12", "F12"});
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (Pngs(pictures).size() < 3 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  const std::vector<std::string> saved = Pngs(pictures);
  ASSERT_EQ(saved.size(), 3u) << ReadFile(GameLog());
  const Picture expected = Golden("title");
  for (const std::string& path : saved) {
    EXPECT_NE(ReadFile(GameLog()).find("snirkel: screenshot saved to " + path + "\n"),
              std::string::npos)
        << ReadFile(GameLog());
    std::string error;
    const std::optional<PngFile> png = ReadPng(path, error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 480);
    EXPECT_EQ(png->depth, 4);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png->palette.size(), kVgaPalette.size());
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
      EXPECT_EQ(png->palette[i].r, kVgaPalette[i].r) << "colour " << i;
      EXPECT_EQ(png->palette[i].g, kVgaPalette[i].g) << "colour " << i;
      EXPECT_EQ(png->palette[i].b, kVgaPalette[i].b) << "colour " << i;
    }
    ASSERT_EQ(png->pixels.size(), std::size_t{640 * 480});
    EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), expected.colours.begin(),
                           expected.colours.end()))
        << path;
  }
  // F12 is the window's: the title still waits for Enter.
  ASSERT_TRUE(Shows(expected));
  EXPECT_EQ(CloseGame(), 0);
}

}  // namespace
}  // namespace snirkel::testing
