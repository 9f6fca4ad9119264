// A file written piece by piece as it is made (a film) goes in its place in one move, as a
// file replaced whole does: through its links, never over what is no file, and never
// half made: one given up leaves the old file and nothing beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "files/host_file.h"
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

TEST(ReplacingFile, PutsTheWholeFileInPlaceAtTheEndAndNothingBefore) {
  const struct {
    const char* what;
    // Lays out the folder; gives the file the bytes must end in, or none when refused.
    std::function<std::optional<fs::path>(const fs::path& dir)> lay;
    bool finished;
  } kCases[] = {
      {"a new file", [](const fs::path& dir) { return std::optional(dir / "name"); }, true},
      {"an older, longer file",
       [](const fs::path& dir) {
         std::ofstream(dir / "name") << std::string(5000, 'x');
         return std::optional(dir / "name");
       },
       true},
      {"a link into another folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "films");
         std::ofstream(dir / "films" / "real.gif") << "old";
         fs::create_symlink(dir / "films" / "real.gif", dir / "name");
         return std::optional(dir / "films" / "real.gif");
       },
       true},
      {"given up half made",
       [](const fs::path& dir) {
         std::ofstream(dir / "name") << "old";
         return std::optional(dir / "name");
       },
       false},
      {"a link to a device",
       [](const fs::path& dir) {
         fs::create_symlink("/dev/null", dir / "name");
         return std::optional<fs::path>();
       },
       true},
      {"a folder in the way",
       [](const fs::path& dir) {
         fs::create_directory(dir / "name");
         return std::optional<fs::path>();
       },
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const TempDir temp;
    const std::optional<fs::path> target = c.lay(temp.path());
    const std::string old = target && fs::exists(*target) ? Read(*target) : "";
    std::optional<FileFault> fault;
    {
      ReplacingFile file((temp.path() / "name").string());
      fault = file.Failed();
      for (const char* piece : {"fi", "lm", "\n"}) {
        if (!fault) fault = file.Write(piece);
        // Nothing shows in its place while it is made.
        if (target) {
          EXPECT_EQ(fs::exists(*target) ? Read(*target) : "", old);
        }
      }
      if (!fault && c.finished) fault = file.Finish();
    }
    EXPECT_EQ(!fault, target.has_value());
    if (target) {
      EXPECT_EQ(Read(*target), c.finished ? "film\n" : old);
      EXPECT_FALSE(fs::exists(target->string() + ".new")) << "left beside it";
    }
    EXPECT_FALSE(fs::exists(temp.path() / "name.new")) << "left beside the name";
  }
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode)) << "the device stays a device";
}

// A link left beside it (by a run ended half-way, or put there) is never followed: the
// device it names gets no byte, the link goes, and the new file takes the place.
TEST(ReplacingFile, NeverWritesThroughALinkBesideIt) {
  const TempDir temp;
  const fs::path name = temp.path() / "name";
  std::ofstream(name) << "old";
  fs::create_symlink("/dev/full", temp.path() / "name.new");
  ReplacingFile file(name.string());
  ASSERT_FALSE(file.Failed());
  EXPECT_FALSE(file.Write("film"));
  EXPECT_FALSE(file.Finish()) << "a write to /dev/full would have failed";
  EXPECT_EQ(Read(name), "film");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp.path() / "name.new")));
}

}  // namespace
}  // namespace snirkel::testing
