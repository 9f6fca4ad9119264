// `cmake --install` into a fresh prefix: the program, its menu and software-centre entries,
// the icons and the manual page, each checked by the tool that reads it where there is one.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/window/fixture/child_process.h"
#include "version.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kId = "io.github.snirkel.Snirkel";

// Runs a checker if this machine has it; its output lands in the test's log on failure.
void CheckWith(const TempDir& temp, const std::vector<std::string>& command) {
  if (access(command[0].c_str(), X_OK) != 0) {
    GTEST_LOG_(INFO) << command[0] << " is not installed; not checked with it";
    return;
  }
  const std::string log = temp.File("check.log");
  std::filesystem::remove(log);
  EXPECT_EQ(RunToEnd(command, {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}}, log, 60s), 0)
      << command[0] << ":\n"
      << ReadFile(log);
  if (command[0] == "/usr/bin/man") {
    const std::string page = ReadFile(log);
    EXPECT_NE(page.find("SNIRKEL(6)"), std::string::npos) << page;
    EXPECT_EQ(page.find("warning"), std::string::npos) << page;
  }
}

void Install(const TempDir& temp, const std::string& prefix) {
  ASSERT_EQ(RunToEnd({SNIRKEL_CMAKE, "--install", SNIRKEL_BUILD_DIR, "--prefix", prefix}, {},
                     temp.File("install.log"), 120s),
            0)
      << ReadFile(temp.File("install.log"));
}

TEST(Install, PutsTheProgramItsEntriesIconsAndManualPage) {
  TempDir temp;
  const std::string prefix = temp.File("prefix");
  ASSERT_NO_FATAL_FAILURE(Install(temp, prefix));
  const std::string program = prefix + "/bin/snirkel";
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
  const std::string desktop = prefix + "/share/applications/" + kId + ".desktop";
  const std::string metainfo = prefix + "/share/metainfo/" + kId + ".metainfo.xml";
  const std::string manual = prefix + "/share/man/man6/snirkel.6";
  for (const std::string& file : {desktop, metainfo, manual}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::string icon = prefix + "/share/icons/hicolor/" + name + "/apps/snirkel.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, icon.c_str())) << icon;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(size)) << icon;
    EXPECT_EQ(image.height, static_cast<png_uint_32>(size)) << icon;
    png_image_free(&image);
  }
  // The version is set once, in the build; both files show it.
  EXPECT_NE(ReadFile(metainfo).find("<release version=\"" + std::string(kVersion) + "\""),
            std::string::npos)
      << ReadFile(metainfo);
  EXPECT_EQ(ReadFile(manual).rfind(".TH SNIRKEL 6 ", 0), 0u) << ReadFile(manual);
  EXPECT_NE(ReadFile(manual).find("\"Snirkel " + std::string(kVersion) + "\""), std::string::npos);
  CheckWith(temp, {"/usr/bin/desktop-file-validate", desktop});
  CheckWith(temp, {"/usr/bin/appstreamcli", "validate", "--no-net", metainfo});
  CheckWith(temp, {"/usr/bin/man", "--warnings", "-l", manual});
}

// A file manager asks the shared MIME database what a file is, and the menu entry what it
// opens: a replay is known by its first line as well as by its name, and goes to the game.
TEST(Install, MakesReplaysAFileTypeTheMenuEntryOpens) {
  TempDir temp;
  const std::string prefix = temp.File("prefix");
  ASSERT_NO_FATAL_FAILURE(Install(temp, prefix));
  const std::string log = temp.File("mime.log");
  ASSERT_EQ(RunToEnd({"/usr/bin/update-mime-database", prefix + "/share/mime"}, {}, log, 60s), 0)
      << ReadFile(log);
  std::filesystem::create_directories(temp.File("home"));
  std::filesystem::copy_file(SNIRKEL_SOURCE_DIR "/tests/replays/level1-top-margin.replay",
                             temp.File("2026-12-24-081503.replay"));
  std::filesystem::copy_file(SNIRKEL_SOURCE_DIR "/tests/replays/level1-top-margin.replay",
                             temp.File("sent-by-mail.txt"));
  std::ofstream(temp.File("notes.replay")) << "not a game\n";
  std::ofstream(temp.File("notes.txt")) << "snirkel is a game\n";
  const struct {
    const char* file;
    const char* type;
  } kCases[] = {
      {"2026-12-24-081503.replay", "application/x-snirkel-replay"},
      {"sent-by-mail.txt", "application/x-snirkel-replay"},
      {"notes.replay", "application/x-snirkel-replay"},
      {"notes.txt", "text/plain"},
  };
  // Only the throwaway prefix's database, asked as a desktop of no known kind asks it.
  const EnvironmentChanges environment = {
      {"XDG_DATA_DIRS", prefix + "/share"},       {"XDG_DATA_HOME", temp.File("home")},
      {"XDG_CURRENT_DESKTOP", std::nullopt},      {"KDE_FULL_SESSION", std::nullopt},
      {"GNOME_DESKTOP_SESSION_ID", std::nullopt}, {"DESKTOP_SESSION", std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove(log);
    EXPECT_EQ(RunToEnd({"/usr/bin/xdg-mime", "query", "filetype", temp.File(c.file)}, environment,
                       log, 60s),
              0)
        << ReadFile(log);
    EXPECT_EQ(ReadFile(log), std::string(c.type) + "\n");
  }
  const std::string desktop = ReadFile(prefix + "/share/applications/" + kId + ".desktop");
  EXPECT_NE(desktop.find("\nMimeType=application/x-snirkel-replay;\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nExec=snirkel %f\n"), std::string::npos);
}

}  // namespace
}  // namespace snirkel::testing
