// A file replaced in one move is replaced where its links lead, so the links stay links; a
// link to something that is no file is refused, and a loop of links fails without a trace.
#include "files/host_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "files/file_failure.h"
#include "tests/support/temp_dir.h"

namespace snirkel::testing {
namespace {

namespace fs = std::filesystem;

// Follows links. A file that cannot be opened gives an empty string, which then shows up as a
// mismatch with the expected bytes.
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
  // Each layout makes a link called "name", the path that ReplaceFile is given in the loop.
  const Case cases[] = {
      {"a link into another folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "dotfiles");
         // Longer than the "new" that replaces it, so old bytes left at the end would show.
         std::ofstream(dir / "dotfiles" / "window.conf") << "old and longer";
         fs::create_symlink(dir / "dotfiles" / "window.conf", dir / "name");
         return std::optional(dir / "dotfiles" / "window.conf");
       }},
      {"a relative link to a link",
       [](const fs::path& dir) {
         fs::create_directory(dir / "a");
         std::ofstream(dir / "a" / "real") << "old";
         // A relative link is read from the folder it lies in: "name" leads to a/second, and from
         // there "real" means a/real, not a "real" beside "name".
         fs::create_symlink("real", dir / "a" / "second");
         fs::create_symlink("a/second", dir / "name");
         return std::optional(dir / "a" / "real");
       }},
      {"a link to a file still to be made",
       [](const fs::path& dir) {
         fs::create_directory(dir / "later");
         // The folder is there but the file is not, so the link leads nowhere yet; the bytes must
         // still arrive where it points.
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
    // symlink_status looks at the link itself. Without it the check would follow the link and see
    // what it leads to.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temp.path() / "name"))) << c.what;
    if (target) {
      EXPECT_FALSE(fault) << c.what;
      EXPECT_EQ(Read(*target), "new") << c.what;
      // The file at the end must be a plain one, not a further link.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*target))) << c.what;
      EXPECT_FALSE(fs::exists(target->string() + ".new")) << c.what << ": left beside it";
    } else {
      EXPECT_TRUE(fault) << c.what;
    }
    // Checked for the refused rows too: a failed call must clear up as well.
    EXPECT_FALSE(fs::exists(temp.path() / "name.new")) << c.what << ": left beside the link";
  }
  // Looked at after the rows, because a rename onto /dev/null, by a user allowed to make one,
  // would have left a plain file there.
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode)) << "the device stays a device";
}

// What the user is told names what stands in the way and what it is; "@" is the folder.
TEST(FileFailureWords, NameWhatIsInTheWay) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> lay;
    // Read (a replay) or replaced (a picture).
    bool read;
    std::string path;
    std::string said;
  };
  const auto repeated = [](const std::string& part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += part;
    return whole;
  };
  const auto socketAt = [](const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  };
  const Case cases[] = {
      {"a loop read",
       [](const fs::path& dir) {
         fs::create_symlink("loop2", dir / "loop1");
         fs::create_symlink("loop1", dir / "loop2");
       },
       true, "@/loop1", "a loop of links"},
      {"a loop replaced",
       [](const fs::path& dir) {
         fs::create_symlink("loop2", dir / "loop1");
         fs::create_symlink("loop1", dir / "loop2");
       },
       false, "@/loop1", "a loop of links"},
      {"a pipe read", [](const fs::path& dir) { ::mkfifo((dir / "p").c_str(), 0600); }, true, "@/p",
       "a pipe"},
      {"a pipe replaced", [](const fs::path& dir) { ::mkfifo((dir / "p").c_str(), 0600); }, false,
       "@/p", "a pipe"},
      {"a pipe beside", [](const fs::path& dir) { ::mkfifo((dir / "y.png.new").c_str(), 0600); },
       false, "@/y.png", "@/y.png.new: a pipe"},
      {"a folder beside", [](const fs::path& dir) { fs::create_directory(dir / "y.png.new"); },
       false, "@/y.png", "@/y.png.new: a folder in the way"},
      {"a folder read", [](const fs::path& dir) { fs::create_directory(dir / "r"); }, true, "@/r",
       "a folder, not a file"},
      {"a folder replaced", [](const fs::path& dir) { fs::create_directory(dir / "y.png"); }, false,
       "@/y.png", "a folder in the way"},
      {"a socket read", [&](const fs::path& dir) { socketAt(dir / "s"); }, true, "@/s", "a socket"},
      {"a device replaced", [](const fs::path&) {}, false, "/dev/null", "a device"},
      {"a file of the system's", [](const fs::path&) {}, false, "/proc/self/status",
       "/proc/self: a folder where no file can be made"},
      {"a name too long read", [](const fs::path&) {}, true, "@/" + std::string(300, 'n'),
       "the name is too long"},
      {"a name too long replaced", [](const fs::path&) {}, false, "@/" + std::string(300, 'n'),
       "the name is too long"},
      {"a path too long replaced", [](const fs::path&) {}, false, "@/" + repeated("d/", 2100) + "y",
       "the name is too long"},
      // What had its words before keeps them.
      {"nothing there", [](const fs::path&) {}, true, "@/none", "no such file"},
      {"no folder there", [](const fs::path&) {}, false, "@/none/y.png", "no such folder"},
  };
  for (const Case& c : cases) {
    const TempDir temp;
    c.lay(temp.path());
    const auto expand = [&](std::string text) {
      if (const std::size_t at = text.find('@'); at != std::string::npos) {
        text.replace(at, 1, temp.path().string());
      }
      return text;
    };
    std::string bytes;
    const std::optional<FileFault> fault =
        c.read ? ReadSmallFile(expand(c.path), 1000, bytes) : ReplaceFile(expand(c.path), "new");
    ASSERT_TRUE(fault) << c.what;
    EXPECT_EQ(FileFailureWords(*fault), expand(c.said)) << c.what;
  }
}

// A folder one may not make a file in, with a file in it one may write: the folder is what
// is in the way. Run without the rights that would pass it by (root's).
TEST(FileFailureWords, NameTheReadOnlyFolder) {
  const TempDir temp;
  const fs::path folder = temp.path() / "read-only";
  fs::create_directory(folder);
  std::ofstream(folder / "window.conf") << "old";
  fs::permissions(temp.path(), fs::perms(0755));
  fs::permissions(folder / "window.conf", fs::perms(0666));
  fs::permissions(folder, fs::perms(0555));
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(2);
    }
    const std::optional<FileFault> fault = ReplaceFile((folder / "window.conf").string(), "new");
    const std::string said = fault ? FileFailureWords(*fault) : "replaced";
    [[maybe_unused]] const ssize_t n = ::write(result[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = ::read(result[0], chunk, sizeof chunk)) > 0;) said.append(chunk, n);
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  fs::permissions(folder, fs::perms(0755));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no unprivileged user to be";
  EXPECT_EQ(said, folder.string() + ": a read-only folder");
  EXPECT_EQ(Read(folder / "window.conf"), "old");
}

// A file written piece by piece as it is made (a film) goes in its place in one move, as a
// file replaced whole does: through its links, never over what is no file, and never
// half made: one given up leaves the old file and nothing beside it.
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
