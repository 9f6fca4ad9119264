// The Windows host's file services, run under Wine: the same failure table and the same
// bytes as on every host, reached from Windows' own error codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/drive_setup.h"
#include "files/drive.h"
#include "files/file_failure.h"
#include "files/utf8_path.h"
#include "files/win32/win32_failure.h"
#include "host/desktop/window_state.h"
#include "machine/checkpoint_store.h"
#include "machine/service_stop.h"
#include "replay/file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/checkpoint_store_checks.h"

namespace snirkel {
namespace {

using snirkel::testing::FileBytes;
using snirkel::testing::Put;
using snirkel::testing::StopOf;
using snirkel::testing::TempDir;

// The one content used across these tests: it is what the stores write, and what is put beforehand
// in the files whose refused writes must leave them as they were.
constexpr std::string_view kFile = snirkel::testing::kCheckpointBytes;

// Each row goes through two steps. FailureFromWin32Error turns the system's code into a
// host-neutral failure, and FileFailureMessage picks the words from that failure together with the
// operation. So one code can give several messages: ERROR_DISK_FULL is "Disk full" on Write and
// Close but "Too many files" on OpenWrite, and ERROR_FILE_NOT_FOUND is "File not found" on
// OpenRead but "Path not found" on OpenWrite. A change to either step can move rows that look
// unrelated.
TEST(Win32FailureTest, MapsEachErrorCode) {
  using enum FileOp;
  const struct {
    FileOp op;
    DWORD error;
    const char* message;
  } kCases[] = {
      {OpenWrite, ERROR_PATH_NOT_FOUND, "Path not found"},
      {OpenRead, ERROR_PATH_NOT_FOUND, "Path not found"},
      {OpenWrite, ERROR_INVALID_NAME, "Path not found"},
      {OpenRead, ERROR_FILENAME_EXCED_RANGE, "Path not found"},
      {OpenWrite, ERROR_INVALID_DRIVE, "Path not found"},
      {OpenRead, ERROR_FILE_NOT_FOUND, "File not found"},
      {OpenWrite, ERROR_FILE_NOT_FOUND, "Path not found"},
      {OpenWrite, ERROR_ACCESS_DENIED, "Path/File access error"},
      {OpenRead, ERROR_SHARING_VIOLATION, "Path/File access error"},
      {Write, ERROR_LOCK_VIOLATION, "Path/File access error"},
      {OpenWrite, ERROR_WRITE_PROTECT, "Permission denied"},
      {Write, ERROR_WRITE_PROTECT, "Permission denied"},
      {OpenWrite, ERROR_TOO_MANY_OPEN_FILES, "Too many files"},
      {OpenRead, ERROR_TOO_MANY_OPEN_FILES, "File not found"},
      {Write, ERROR_DISK_FULL, "Disk full"},
      {Write, ERROR_HANDLE_DISK_FULL, "Disk full"},
      {Close, ERROR_DISK_FULL, "Disk full"},
      {OpenWrite, ERROR_DISK_FULL, "Too many files"},
      {Write, ERROR_FILE_TOO_LARGE, "Disk full"},
      {OpenRead, ERROR_NOT_READY, "Disk not ready"},
      {Write, ERROR_NOT_READY, "Disk not ready"},
      {OpenWrite, ERROR_NO_MEDIA_IN_DRIVE, "Disk not ready"},
      {Read, ERROR_CRC, "Disk-media error"},
      {Write, ERROR_SECTOR_NOT_FOUND, "Disk-media error"},
      {OpenRead, ERROR_UNRECOGNIZED_MEDIA, "Disk-media error"},
      {Write, ERROR_WRITE_FAULT, "Device fault"},
      {Close, ERROR_GEN_FAILURE, "Device fault"},
      {Read, ERROR_READ_FAULT, "Device I/O error"},
      {OpenWrite, ERROR_NOT_ENOUGH_MEMORY, "Device I/O error"},
      {OpenRead, ERROR_INVALID_PARAMETER, "File not found"},
  };
  for (const auto& c : kCases) {
    // Compares the characters, not the pointers. The operation is cast to a number in the note
    // below because a scoped enum does not print itself.
    EXPECT_STREQ(FileFailureMessage({c.op, FailureFromWin32Error(c.error)}), c.message)
        << "op " << static_cast<int>(c.op) << ", error " << c.error;
  }
}

TEST(Win32CheckpointStoreTest, OverwritesInPlaceWithExactlyTheBytes) {
  const TempDir dir;
  CheckpointStore store(dir.File("Stack.Dat"));
  snirkel::testing::ExpectEachWriteReadBack(store);
}

// Puts one obstacle of each kind in the folder, runs a read or a write against it, and compares
// only the message the store stops with. Afterwards it checks that the refused writes changed
// nothing and left nothing behind.
TEST(Win32CheckpointStoreTest, HostFaultsStopWithTheirMessage) {
  const TempDir dir;
  Put(dir.File("plain"), "x");
  // A folder takes the name the checkpoint file would have, so opening it as a file has to fail.
  CreateDirectoryW(WideFromUtf8(dir.File("Stack.Dat")).c_str(), nullptr);
  Put(dir.File("long"), std::string(4097, '1'));
  Put(dir.File("held"), kFile);
  Put(dir.File("read-only"), kFile);
  // Set only after the bytes are in, since the attribute would refuse the Put above as well.
  SetFileAttributesW(WideFromUtf8(dir.File("read-only")).c_str(), FILE_ATTRIBUTE_READONLY);
  // Another program holding the file without sharing it.
  const HANDLE held = CreateFileW(WideFromUtf8(dir.File("held")).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without this handle the two "held by another" rows would find an ordinary readable file, so
  // the test stops here rather than fail there misleadingly.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  enum Call { kWrite, kRead };
  // The missing-folder rows rest on the store making no folders itself: a write into an absent
  // Windows folder gives "Path not found", just as a read does. Making the folders is left to
  // PrepareDrive and PrepareCheckpoint.
  const struct {
    const char* name;
    Call call;
    std::string path;
    const char* message;
  } kCases[] = {
      {"missing folder, write", kWrite, dir.File("Windows/Stack.Dat"), "Path not found"},
      {"missing folder, read", kRead, dir.File("Windows/Stack.Dat"), "Path not found"},
      {"missing file, read", kRead, dir.File("absent"), "File not found"},
      {"a folder named like the file, write", kWrite, dir.File("Stack.Dat"),
       "Path/File access error"},
      {"a folder named like the file, read", kRead, dir.File("Stack.Dat"),
       "Path/File access error"},
      {"held by another, write", kWrite, dir.File("held"), "Path/File access error"},
      {"held by another, read", kRead, dir.File("held"), "Path/File access error"},
      {"far longer than the game writes", kRead, dir.File("long"), "Device I/O error"},
      {"a device in the file's place", kRead, "NUL", "Path/File access error"},
      // Refused before a byte goes to it.
      {"a device in the file's place, write", kWrite, "NUL", "Path/File access error"},
      {"a read-only file, write", kWrite, dir.File("read-only"), "Path/File access error"},
  };
  for (const auto& c : kCases) {
    CheckpointStore store(c.path);
    // StopOf runs the call and hands back the stop it ended in. The cast to void on Read is needed
    // because both arms of the conditional must have the same type, and Write returns nothing.
    const std::string message =
        StopOf([&] { c.call == kWrite ? store.Write(kFile) : (void)store.Read(); }).message;
    EXPECT_EQ(message, c.message) << c.name;
  }
  // Closed before the file is read back: the handle shares nothing, so FileBytes could not open
  // the file while it is held.
  CloseHandle(held);
  EXPECT_EQ(FileBytes(dir.File("held")), kFile);
  EXPECT_EQ(FileBytes(dir.File("read-only")), kFile);
  // INVALID_FILE_ATTRIBUTES is what Windows answers for a path that is not there. A refused write
  // must therefore leave no "held.new", "read-only.new" or "Stack.Dat.new" in the folder.
  for (const char* name : {"held", "read-only", "Stack.Dat"}) {
    EXPECT_EQ(GetFileAttributesW(WideFromUtf8(dir.File(name) + ".new").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << name << ": left beside it";
  }
  // A plain delete refuses a read-only file, so the attribute is taken off before the temporary
  // folder goes.
  SetFileAttributesW(WideFromUtf8(dir.File("read-only")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32DriveTest, DriveCIsInLocalAppDataWithItsWindowsFolder) {
  const TempDir dir;
  const std::string old = std::getenv("LOCALAPPDATA") ? std::getenv("LOCALAPPDATA") : "";
  // The value ends in a backslash on purpose: the root expected below has a single one before
  // Snirkel, so joining the parts must not double it.
  _wputenv_s(L"LOCALAPPDATA", WideFromUtf8(dir.path().string() + "\\").c_str());
  std::string error;
  const std::optional<std::string> root = DriveRootFromEnvironment(error);
  // Put back before the first ASSERT, which returns from the test on failure and would otherwise
  // leave the changed variable to the tests after it.
  _wputenv_s(L"LOCALAPPDATA", WideFromUtf8(old).c_str());
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(*root, dir.path().string() + "\\Snirkel\\drive_c");

  ASSERT_TRUE(PrepareDrive(*root, error)) << error;
  ASSERT_TRUE(PrepareDrive(*root, error)) << error;  // again, over what is there
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(*root + "\\Windows").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

  // A plain file stands where a parent folder is needed, so drive_c cannot be made under it, and
  // the error must name that cause.
  Put(dir.File("blocked"), "x");
  EXPECT_FALSE(PrepareDrive(dir.File("blocked") + "\\drive_c", error));
  EXPECT_NE(error.find("a file of that name is in the way"), std::string::npos) << error;
}

// A state folder under a user's name outside ASCII: the drive is made there, named as the
// user is, and the checkpoint stored in it.
TEST(Win32DriveTest, ANameOutsideAsciiIsKeptAsItIs) {
  const TempDir dir;
  // The name ends in one accented letter, two bytes in UTF-8. Looking the folder up through the
  // wide call below finds it only if those bytes became one character, not two from a code page.
  const std::string folder = dir.path().string() + "\\Jos\xc3\xa9";
  std::string error;
  const std::optional<std::string> checkpoint = PrepareCheckpoint(folder, error);
  ASSERT_TRUE(checkpoint) << error;
  // The separators are mixed: a backslash joins drive_c to the given folder and forward slashes
  // follow. Windows takes both, but this comparison is of the exact text.
  EXPECT_EQ(*checkpoint, folder + "\\drive_c/Windows/Stack.Dat");
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder + "\\drive_c\\Windows").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  CheckpointStore store(*checkpoint);
  store.Write(kFile);
  EXPECT_EQ(store.Read(), kFile);
}

TEST(Win32DriveTest, OneCopyAtATimeHoldsTheStateFolder) {
  const TempDir dir;
  const std::string folder = dir.File("Snirkel");
  std::string error;
  std::string warning;
  ASSERT_TRUE(LockStateFolder(folder, error, warning)) << error;
  // The first lock is still held although its call has returned, and it shuts out a second try
  // even from the same process. The refusal is told in the error alone; the warning stays empty.
  EXPECT_FALSE(LockStateFolder(folder, error, warning));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_EQ(warning, "");
}

// A share of the test's own, \\snirkel-test\NAME. Under Wine a share is a folder of the
// prefix's dosdevices\unc; without a Wine prefix there is none.
class TestShare {
 public:
  explicit TestShare(const std::string& name) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || prefix[0] != '/') return;
    name_ = name;
    folder_ = std::string("Z:") + prefix + "\\dosdevices\\unc\\snirkel-test\\" + name_;
    std::filesystem::create_directories(PathFromUtf8(folder_));
  }
  // Removes this share's own folder and leaves snirkel-test above it. Failure goes into the error
  // code, so it does not throw out of a destructor.
  ~TestShare() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(PathFromUtf8(folder_), ignored);
  }
  // A copy would remove the folder on its way out while the first object still used it.
  TestShare(const TestShare&) = delete;
  TestShare& operator=(const TestShare&) = delete;

  bool Made() const { return !folder_.empty(); }
  // \\snirkel-test\NAME, and the folder that holds what is put there.
  std::string Unc() const { return "\\\\snirkel-test\\" + name_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string name_;
  // Empty means no share was made; Made() and the destructor both go by that.
  std::string folder_;
};

// Names only, in UTF-8. A folder that is missing or cannot be read gives an empty or shortened
// list rather than an exception. The order is whatever the system gives, so callers here expect a
// single entry.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failure;
  for (std::filesystem::directory_iterator it(PathFromUtf8(folder), failure), end;
       !failure && it != end; it.increment(failure)) {
    names.push_back(Utf8FromPath(it->path().filename()));
  }
  return names;
}

// The state folder as a long path, on a share or relative: its folders are made from the
// drive's or the share's root down, and the lock, the checkpoint, the window's place and
// the replays all land in it.
TEST(Win32DriveTest, LongPathShareAndRelativeStateFoldersWork) {
  const TempDir dir;
  // Named after the temporary folder, so the share gets a name of its own as that folder does.
  const TestShare share(Utf8FromPath(dir.path().filename()));
  wchar_t current[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  // The relative case "x/y" is resolved against the current folder, so this makes it land inside
  // the temporary one.
  ASSERT_TRUE(SetCurrentDirectoryW(WideFromUtf8(dir.path().string()).c_str()));
  const struct {
    const char* form;
    // The folder as handed to the code under test. For the long path to a share, substr(1) drops
    // one of the two leading backslashes, which gives \\?\UNC\snirkel-test\NAME\z.
    std::string folder;
    std::string seenAs;  // the same folder as a plain path
    bool onShare;
  } kCases[] = {
      {"long path", "\\\\?\\" + dir.File("sd1") + "\\deeper", dir.File("sd1") + "\\deeper", false},
      {"relative", "x/y", dir.File("x") + "\\y", false},
      {"share", share.Unc() + "\\x\\y", share.Folder() + "\\x\\y", true},
      {"long path to a share", "\\\\?\\UNC" + share.Unc().substr(1) + "\\z", share.Folder() + "\\z",
       true},
  };
  const WindowPlace place{.scale = 2, .x = 100, .y = 40};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.form);
    if (c.onShare && !share.Made()) continue;
    std::string error;
    std::string warning;
    // Each case has a folder of its own, since a lock outlives the call and a second one on the
    // same folder would be refused.
    ASSERT_TRUE(LockStateFolder(c.folder, error, warning)) << error;
    EXPECT_EQ(warning, "");
    const std::optional<std::string> checkpoint = PrepareCheckpoint(c.folder, error);
    ASSERT_TRUE(checkpoint) << error;
    CheckpointStore(*checkpoint).Write(kFile);
    // Written through the form under test but read through the plain path, which proves that both
    // lead to the same folder.
    EXPECT_EQ(FileBytes(c.seenAs + "\\drive_c\\Windows\\Stack.Dat"), kFile);
    ASSERT_TRUE(SaveWindowPlace(c.folder, place, error)) << error;
    EXPECT_EQ(FileBytes(c.seenAs + "\\window.conf"), "scale=2\nx=100\ny=40\n");
    EXPECT_EQ(LoadWindowPlace(c.folder), place);
    std::unique_ptr<ReplayFile> replay = ReplayFile::Create(c.folder, 1'800'000'000, error);
    ASSERT_TRUE(replay) << error;
    replay->Write("snirkel replay 2\n");
    // The writer is destroyed before its file is read, so the bytes are compared once it is done
    // with them.
    replay.reset();
    // The replay's name is not predicted: the listing must hold exactly one file, whatever it is
    // called.
    const std::vector<std::string> replays = Listing(c.seenAs + "\\replays");
    ASSERT_EQ(replays.size(), 1u) << ::testing::PrintToString(replays);
    EXPECT_EQ(FileBytes(c.seenAs + "\\replays\\" + replays[0]), "snirkel replay 2\n");
  }
  // Windows does not delete a process's current folder, and later tests should not start from a
  // temporary one.
  SetCurrentDirectoryW(current);
}

// A state folder that cannot be had is refused in one line that says why, before anything
// is made: Windows would take a dot or a space off a name's end and make another folder.
TEST(Win32DriveTest, AStateFolderThatCannotBeHadIsSaidAsSuchBeforeAnythingIsMade) {
  const TempDir dir;
  const std::string held = dir.File("held");
  std::filesystem::create_directories(PathFromUtf8(held + "\\snirkel.lock"));
  const struct {
    const char* name;
    std::string folder;
    std::string error;
  } kCases[] = {
      {"a name ending in a dot", dir.File("sd2.") + "\\x",
       "cannot make the folder " + dir.File("sd2.") +
           ": its name \"sd2.\" ends in a dot or a space, which Windows takes off"},
      {"a name ending in a space", dir.File("sd2. "),
       "cannot make the folder " + dir.File("sd2. ") +
           ": its name \"sd2. \" ends in a dot or a space, which Windows takes off"},
      {"a long path's name ending in a dot", "\\\\?\\" + dir.File("sd3.."),
       "cannot make the folder \\\\?\\" + dir.File("sd3..") +
           ": its name \"sd3..\" ends in a dot or a space, which Windows takes off"},
      {"a share that is not there", "\\\\snirkel-nowhere\\none\\x",
       "cannot make the folder \\\\snirkel-nowhere\\none\\x: there is no drive or share "
       "\\\\snirkel-nowhere\\none"},
      {"a folder where the lock goes", held,
       "cannot lock the state folder " + held + ": " + held +
           "\\snirkel.lock is a folder in the way"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::string warning;
    EXPECT_FALSE(LockStateFolder(c.folder, error, warning));
    // The whole line is compared, including which part is blamed: for sd2.\x the message names the
    // folder ending in sd2., not the x below it.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(warning, "");
    // Checked after every case: an sd2 here would mean that Windows had trimmed the name and made
    // another folder, and anything beside snirkel.lock in held would mean work began before the
    // lock was had.
    EXPECT_EQ(Listing(dir.path().string()), std::vector<std::string>{"held"});
    EXPECT_EQ(Listing(held), std::vector<std::string>{"snirkel.lock"});
  }
}

}  // namespace
}  // namespace snirkel
