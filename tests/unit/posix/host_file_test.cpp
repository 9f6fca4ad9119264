// A file replaced in one move is replaced where its links lead, so the links stay links; a
// link to something that is no file is refused, and a loop of links fails without a trace.
#include "files/host_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace snirkel::testing {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ReplaceFile, WritesThroughLinksToTheFileTheyName) {
  struct Case {
    const char* what;
    // Lays out the folder; gives the file the links end in, or none when refused.
    std::function<std::optional<fs::path>(const fs::path& dir)> lay;
  };
  const Case cases[] = {
      {"a link into another folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "dotfiles");
         std::ofstream(dir / "dotfiles" / "window.conf") << "old and longer";
         fs::create_symlink(dir / "dotfiles" / "window.conf", dir / "name");
         return std::optional(dir / "dotfiles" / "window.conf");
       }},
      {"a relative link to a link",
       [](const fs::path& dir) {
         fs::create_directory(dir / "a");
         std::ofstream(dir / "a" / "real") << "old";
         fs::create_symlink("real", dir / "a" / "second");
         fs::create_symlink("a/second", dir / "name");
         return std::optional(dir / "a" / "real");
       }},
      {"a link to a file still to be made",
       [](const fs::path& dir) {
         fs::create_directory(dir / "later");
         fs::create_symlink(dir / "later" / "made", dir / "name");
         return std::optional(dir / "later" / "made");
       }},
      {"a link to a device",
       [](const fs::path& dir) {
         fs::create_symlink("/dev/null", dir / "name");
         return std::optional<fs::path>();
       }},
      {"a loop of links",
       [](const fs::path& dir) {
         fs::create_symlink("other", dir / "name");
         fs::create_symlink("name", dir / "other");
         return std::optional<fs::path>();
       }},
  };
  for (const Case& c : cases) {
    const TempDir temp;
    const std::optional<fs::path> target = c.lay(temp.path());
    const std::optional<FileFault> fault = ReplaceFile((temp.path() / "name").string(), "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temp.path() / "name"))) << c.what;
    if (target) {
      EXPECT_FALSE(fault) << c.what;
      EXPECT_EQ(Read(*target), "new") << c.what;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*target))) << c.what;
      EXPECT_FALSE(fs::exists(target->string() + ".new")) << c.what << ": left beside it";
    } else {
      EXPECT_TRUE(fault) << c.what;
    }
    EXPECT_FALSE(fs::exists(temp.path() / "name.new")) << c.what << ": left beside the link";
  }
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode)) << "the device stays a device";
}

}  // namespace
}  // namespace snirkel::testing
