// F12 in the real window: a 16-colour PNG equal to the screen memory, read back with libpng;
// and where screenshots go, from the environment and the user-dirs file.
#include "console/sdl/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "tests/window/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

struct Decoded {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;  // one index a byte
};

std::optional<Decoded> DecodePng(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::optional<Decoded> result;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in);
    png_read_info(png, info);
    Decoded d;
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.depth = png_get_bit_depth(png, info);
    d.colourType = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int colours = 0;
    if (png_get_PLTE(png, info, &palette, &colours)) d.palette.assign(palette, palette + colours);
    png_set_packing(png);
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
    std::vector<png_bytep> rows;
    for (png_uint_32 y = 0; y < d.height; ++y) rows.push_back(&d.pixels[y * d.width]);
    png_read_image(png, rows.data());
    result = std::move(d);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  return result;
}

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
  ASSERT_TRUE(Shows(TitleScreen()));
  // Within a second or two: the names differ by a number, not by the time.
  Type({"F12", "F12", "F12"});
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (Pngs(pictures).size() < 3 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  const std::vector<std::string> saved = Pngs(pictures);
  ASSERT_EQ(saved.size(), 3u) << ReadFile(GameLog());
  const Screen expected = TitleScreen();
  for (const std::string& path : saved) {
    EXPECT_NE(ReadFile(GameLog()).find("snirkel: screenshot saved to " + path + "\n"),
              std::string::npos)
        << ReadFile(GameLog());
    const std::optional<Decoded> png = DecodePng(path);
    ASSERT_TRUE(png) << path;
    EXPECT_EQ(png->width, 640u);
    EXPECT_EQ(png->height, 480u);
    EXPECT_EQ(png->depth, 4);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png->palette.size(), kVgaPalette.size());
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
      EXPECT_EQ(png->palette[i].red, kVgaPalette[i].r) << "colour " << i;
      EXPECT_EQ(png->palette[i].green, kVgaPalette[i].g) << "colour " << i;
      EXPECT_EQ(png->palette[i].blue, kVgaPalette[i].b) << "colour " << i;
    }
    ASSERT_EQ(png->pixels.size(), std::size_t{640 * 480});
    EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), expected.Pixels())) << path;
  }
  // F12 is the window's: the title still waits for Enter.
  ASSERT_TRUE(Shows(expected));
  EXPECT_EQ(CloseGame(), 0);
}

TEST(ScreenshotFolder, TheUserDirsFileNamesThePicturesFolder) {
  struct Row {
    const char* text;
    std::optional<std::string> folder;
  };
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
  const auto lookup = [&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
  const std::string state = temp.File("state");
  EXPECT_EQ(ScreenshotFolder(lookup, state), state);
  std::filesystem::create_directories(home + "/Pictures");
  EXPECT_EQ(ScreenshotFolder(lookup, state), home + "/Pictures");
  std::filesystem::create_directories(home + "/Bilder");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(ScreenshotFolder(lookup, state), home + "/Bilder");
  variables["XDG_PICTURES_DIR"] = temp.File("missing");
  EXPECT_EQ(ScreenshotFolder(lookup, state), home + "/Bilder");
  variables["XDG_PICTURES_DIR"] = home;
  EXPECT_EQ(ScreenshotFolder(lookup, state), home);
}

// Nothing in the user-dirs file's place may make F12 wait or read without end.
TEST(ScreenshotFolder, AHostileUserDirsFileIsPassedOver) {
  TempDir temp;
  const std::string home = temp.File("home");
  std::filesystem::create_directories(home + "/.config");
  std::filesystem::create_directories(home + "/Pictures");
  const std::string userDirs = home + "/.config/user-dirs.dirs";
  const auto lookup = [&](const char* name) -> const char* {
    return std::string_view(name) == "HOME" ? home.c_str() : nullptr;
  };
  ::alarm(10);  // a wait here would otherwise hang the suite
  ASSERT_EQ(::mkfifo(userDirs.c_str(), 0644), 0);
  EXPECT_EQ(ScreenshotFolder(lookup, temp.File("state")), home + "/Pictures");
  std::filesystem::remove(userDirs);
  std::filesystem::create_symlink("/dev/zero", userDirs);
  EXPECT_EQ(ScreenshotFolder(lookup, temp.File("state")), home + "/Pictures");
  ::alarm(0);
}

TEST(ScreenshotName, DateAndTimeAndANumberWhenTaken) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 22;
  when.tm_hour = 11;
  when.tm_min = 5;
  when.tm_sec = 12;
  EXPECT_EQ(ScreenshotName(when, 0), "snirkel-2026-12-22-110512.png");
  EXPECT_EQ(ScreenshotName(when, 2), "snirkel-2026-12-22-110512-2.png");
}

}  // namespace
}  // namespace snirkel::testing
