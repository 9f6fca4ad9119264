#include "files/drive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "files/dos_path.h"
#include "game/checkpoint_file.h"
#include "machine/checkpoint_store.h"
#include "machine/service_stop.h"
#include "tests/support/temp_dir.h"

namespace snirkel {
namespace {

using namespace std::string_view_literals;
using snirkel::testing::TempDir;

TEST(DriveTest, MapsDosPathsOntoTheDriveFolder) {
  const struct {
    std::string_view dos;
    std::string_view root;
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
    if (const char* old = ::getenv(name)) old_ = old;
    SetVariable(name, value);
  }
  ~ScopedVariable() { SetVariable(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
    const ScopedVariable stateHome("XDG_STATE_HOME", c.stateHome);
    const ScopedVariable home("HOME", c.home);
    std::string error;
    EXPECT_EQ(DriveRootFromEnvironment(error), c.root);
    EXPECT_EQ(error.empty(), c.root.has_value()) << error;
  }
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(DriveTest, PreparedDriveHoldsTheCheckpointFolder) {
  const TempDir dir;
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
  EXPECT_FALSE(LockStateFolder(folder, error, warning));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  EXPECT_TRUE(LockStateFolder(dir.File("other"), error, warning)) << error;
}

}  // namespace
}  // namespace snirkel
