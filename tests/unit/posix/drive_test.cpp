/*
 * Checks how DOS paths become host paths under a root folder, how that root is found and prepared,
 * and how one process holds the state folder. A mapped path is handed to a CheckpointStore, whose
 * reads and writes then show whether the folders are in place. Environment variables and the lock
 * belong to the whole process: ScopedVariable puts the first back after each row, and the tests
 * that lock take folders of their own. Locking comes before preparing the drive in the rename
 * test, which then follows the files by their bytes.
 */
#include "files/drive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/dos_path.h"
#include "files/host_file.h"
#include "game/checkpoint_file.h"
#include "machine/checkpoint_store.h"
#include "machine/service_stop.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace snirkel {
namespace {

using namespace std::string_view_literals;
using snirkel::testing::FileBytes;
using snirkel::testing::TempDir;

// Names keep the case they are given in, and either slash separates them. A ".." at the top is
// dropped rather than leaving the root: for "C:\a\..\..\b" on "/", the first ".." takes away "a",
// the second finds nothing to take, and "b" gives "/b".
TEST(DriveTest, MapsDosPathsOntoTheDriveFolder) {
  const struct {
    // A view, so that the row with a zero byte inside keeps its full length. As a plain C string
    // it would end at "C:\Win" and look like an ordinary path.
    std::string_view dos;
    std::string_view root;
    // No value means the path is refused: another drive or none, no slash after the colon, a zero
    // byte inside, or an empty root.
    std::optional<std::string> host;
  } kCases[] = {
      {kCheckpointDosPath, "/r", "/r/Windows/Stack.Dat"},
      {"c:\\Windows\\Stack.Dat", "/r", "/r/Windows/Stack.Dat"},
      {"C:\\WINDOWS\\STACK.DAT", "/r", "/r/WINDOWS/STACK.DAT"},
      {"C:\\Windows\\Stack.Dat", "/r/", "/r/Windows/Stack.Dat"},
      {"C:\\Windows\\Stack.Dat", "/", "/Windows/Stack.Dat"},
      {"C:\\", "/r", "/r"},
      {"C:\\\\a\\\\b\\", "/r", "/r/a/b"},
      {"C:\\a\\.\\b\\.", "/r", "/r/a/b"},
      {"C:\\a\\..\\b", "/r", "/r/b"},
      {"C:\\..\\..\\etc\\passwd", "/r", "/r/etc/passwd"},
      {"C:\\a\\..\\..\\b", "/", "/b"},
      {"C:/Windows/../../x", "/r", "/r/x"},
      {"C:\\Windows/Stack.Dat", "/r", "/r/Windows/Stack.Dat"},
      {"C:\\a b\\...\\x.", "/r", "/r/a b/.../x."},
      {"D:\\Windows\\Stack.Dat", "/r", std::nullopt},
      {"Windows\\Stack.Dat", "/r", std::nullopt},
      {"\\Windows\\Stack.Dat", "/r", std::nullopt},
      {"C:Stack.Dat", "/r", std::nullopt},
      {"C:", "/r", std::nullopt},
      {"", "/r", std::nullopt},
      {"C:\\Win\0dows"sv, "/r", std::nullopt},
      {"C:\\Windows", "", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MapDosPath(c.dos, c.root), c.host) << "'" << c.dos << "' on '" << c.root << "'";
  }
}

// Null removes the variable, which differs from setting it to an empty text; the rows below try
// both.
void SetVariable(const char* name, const char* value) {
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

// Sets or clears one variable for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change, since the text getenv points to may not outlast
    // setenv or unsetenv.
    if (const char* old = ::getenv(name)) old_ = old;
    SetVariable(name, value);
  }
  // A variable that was not set before is removed again, not left behind empty.
  ~ScopedVariable() { SetVariable(name_, old_ ? old_->c_str() : nullptr); }

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// An absolute XDG_STATE_HOME wins. A relative, empty or unset one gives way to .local/state under
// HOME, and when HOME is no absolute path either, there is no root.
TEST(DriveTest, RootComesFromTheStateFolder) {
  const struct {
    const char* stateHome;
    const char* home;
    std::optional<std::string> root;
  } kCases[] = {
      {"/state", "/home/p", "/state/snirkel/drive_c"},
      {"/state/", "/home/p", "/state/snirkel/drive_c"},
      {"relative", "/home/p", "/home/p/.local/state/snirkel/drive_c"},
      {"", "/home/p", "/home/p/.local/state/snirkel/drive_c"},
      {nullptr, "/home/p", "/home/p/.local/state/snirkel/drive_c"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {"", "home", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.stateHome ? c.stateHome : "(unset)") + " / " +
                 (c.home ? c.home : "(unset)"));
    // Both objects end with the row, so the outer values are back before the next row saves them.
    const ScopedVariable stateHome("XDG_STATE_HOME", c.stateHome);
    const ScopedVariable home("HOME", c.home);
    std::string error;
    EXPECT_EQ(DriveRootFromEnvironment(error), c.root);
    EXPECT_EQ(error.empty(), c.root.has_value()) << error;
  }
}

// stat follows links, so a link to a folder counts as one; a path that is not there gives false.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(DriveTest, PreparedDriveHoldsTheCheckpointFolder) {
  const TempDir dir;
  // Three levels that a new temporary folder does not have, so the parents must be made too.
  const std::string root = dir.File("state/snirkel/drive_c");
  std::string error;
  ASSERT_TRUE(PrepareDrive(root, error)) << error;
  EXPECT_TRUE(IsFolder(root + "/Windows"));
  ASSERT_TRUE(PrepareDrive(root, error)) << error;  // and again over what is there

  const std::optional<std::string> path = MapDosPath(kCheckpointDosPath, root);
  ASSERT_TRUE(path.has_value());
  CheckpointStore store(*path);
  store.Write("1\r\n");
  EXPECT_EQ(store.Read(), "1\r\n");
}

TEST(DriveTest, WithoutTheWindowsFolderTheCheckpointIsPathNotFound) {
  const TempDir dir;
  // The temporary folder serves as the root without PrepareDrive, so it has no Windows folder. The
  // path still maps, and the stop is expected from the write, not from making the store.
  CheckpointStore store(*MapDosPath(kCheckpointDosPath, dir.path().string()));
  try {
    store.Write("1\r\n");
    FAIL() << "the write went through";
  } catch (const ServiceStop& stop) {
    EXPECT_STREQ(stop.what(), "Path not found");
  }
}

TEST(DriveTest, AFileInTheWayIsAClearError) {
  const TempDir dir;
  std::ofstream(dir.File("file")) << "x";
  ASSERT_EQ(::mkdir(dir.File("drive_c").c_str(), 0755), 0);
  std::ofstream(dir.File("drive_c/Windows")) << "x";
  // The file stands above the root, at the root, and inside it where Windows should be.
  const struct {
    std::string root;
    std::string inTheWay;
  } kCases[] = {
      {dir.File("file/drive_c"), dir.File("file")},
      {dir.File("file"), dir.File("file")},
      {dir.File("drive_c"), dir.File("drive_c/Windows")},
  };
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_FALSE(PrepareDrive(c.root, error)) << c.root;
    // The colon pins the name to the entry that blocks: in the first row "file: " is not found in
    // a message that names only "file/drive_c: ".
    EXPECT_NE(error.find(c.inTheWay + ": "), std::string::npos) << error;
  }
}

// The lock lasts as long as the process: this one keeps it for the rest of the suite.
TEST(DriveTest, OneCopyAtATimeHoldsTheStateFolder) {
  const TempDir dir;
  const std::string folder = dir.File("state/snirkel");
  std::string error;
  std::string warning;
  ASSERT_TRUE(LockStateFolder(folder, error, warning)) << error;
  EXPECT_TRUE(IsFolder(folder));
  // Asked again by the very process that holds it, the lock is still refused.
  EXPECT_FALSE(LockStateFolder(folder, error, warning));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  EXPECT_TRUE(LockStateFolder(dir.File("other"), error, warning)) << error;
}

// A copy on the title while its state folder is renamed, and a second copy started on a new
// folder of the old name: every file of the first goes on in the folder it locked.
TEST(DriveTest, ARenamedStateFolderTakesTheDriveWithIt) {
  namespace fs = std::filesystem;
  const TempDir dir;
  const std::string folder = dir.File("snirkel");
  std::string error;
  std::string warning;
  ASSERT_TRUE(LockStateFolder(folder, error, warning)) << error;
  ASSERT_TRUE(PrepareDrive(folder + "/drive_c", error)) << error;
  CheckpointStore store(*MapDosPath(kCheckpointDosPath, folder + "/drive_c"));
  store.Write("before");

  // From here the old name leads to another folder, although the store's path and the paths passed
  // below still spell it.
  fs::rename(folder, dir.File("moved"));
  // The second copy's drive, made by another process.
  fs::create_directories(folder + "/drive_c/Windows");

  store.Write("after");
  EXPECT_EQ(store.Read(), "after");
  // The result is the fault, if there was one, so false means the file was replaced.
  EXPECT_FALSE(ReplaceFile(folder + "/window.conf", "scale 2\n"));
  bool taken = false;
  std::FILE* replay = CreateNewFile(folder + "/game.replay", taken, error);
  ASSERT_NE(replay, nullptr) << error;
  std::fclose(replay);

  EXPECT_EQ(FileBytes(dir.File("moved/drive_c/Windows/Stack.Dat")), "after");
  EXPECT_EQ(FileBytes(dir.File("moved/window.conf")), "scale 2\n");
  EXPECT_TRUE(fs::exists(dir.File("moved/game.replay")));
  std::vector<std::string> shared;
  // Goes down into drive_c/Windows as well. The folders made above are expected there, so anything
  // that is not a folder is collected and named in the failure.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) shared.push_back(entry.path().string());
  }
  EXPECT_EQ(shared, std::vector<std::string>()) << "files of the first copy in the second's";
}

}  // namespace
}  // namespace snirkel
