#include "machine/checkpoint_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/end_signal.h"
#include "files/file_failure.h"
#include "files/posix/errno_failure.h"
#include "files/posix/retry.h"
#include "host/headless/headless_host.h"
#include "machine/console.h"
#include "machine/input_watch.h"
#include "machine/service_stop.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/checkpoint_store_checks.h"

namespace snirkel {
namespace {

using snirkel::testing::FileBytes;
using snirkel::testing::Put;
using snirkel::testing::StopOf;
using snirkel::testing::TempDir;

constexpr std::string_view kFile = snirkel::testing::kCheckpointBytes;

// The lowest free descriptor: unchanged by a call that leaks none.
int LowestFreeFd() {
  const int fd = ::dup(0);
  ::close(fd);
  return fd;
}

// Runs `body` in a forked child, for limits and mounts that must not touch this process,
// and gives back the text it returned.
std::string InChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    const std::string result = body();
    [[maybe_unused]] const ssize_t ignored = ::write(pipeFds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof(chunk))) > 0;) result.append(chunk, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return result;
}

constexpr DriveReach kReaches[] = {DriveReach::Shared, DriveReach::OursAlone};

std::string NameOf(DriveReach reach) {
  return reach == DriveReach::Shared ? "a shared drive" : "a drive ours alone (held open)";
}

TEST(CheckpointStoreTest, WriteReplacesAndReadGivesTheWholeFile) {
  for (const DriveReach reach : kReaches) {
    SCOPED_TRACE(NameOf(reach));
    const TempDir dir;
    CheckpointStore store(dir.File("Stack.Dat"), nullptr, reach);
    snirkel::testing::ExpectEachWriteReadBack(store);
    struct stat info {};
    ASSERT_EQ(::stat(store.HostPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777 & ~0644, 0u);
  }
}

// What happens to the file between two writes is seen by the next, on a shared drive and
// on one that was ours alone until it was shared (the page's, once a script has its files).
TEST(CheckpointStoreTest, EachWriteGoesToTheFileNowAtThePath) {
  const struct {
    const char* name;
    std::function<void(const TempDir&, const std::string&)> meanwhile;
    const char* message;  // of the stop, or empty: the bytes are at the path
  } kCases[] = {
      {"removed", [](const TempDir&, const std::string& path) { ::unlink(path.c_str()); }, ""},
      {"another put in its place",
       [](const TempDir& dir, const std::string& path) {
         Put(dir.File("Windows/other"), "someone else's");
         ::rename(dir.File("Windows/other").c_str(), path.c_str());
       },
       ""},
      {"its folder removed",
       [](const TempDir& dir, const std::string& path) {
         ::unlink(path.c_str());
         ::rmdir(dir.File("Windows").c_str());
       },
       "Path not found"},
  };
  for (const DriveReach reach : kReaches)
    for (const auto& c : kCases) {
      SCOPED_TRACE(NameOf(reach) + ": " + c.name);
      const TempDir dir;
      ASSERT_EQ(::mkdir(dir.File("Windows").c_str(), 0755), 0);
      const std::string path = dir.File("Windows/Stack.Dat");
      CheckpointStore store(path, nullptr, reach);
      store.Write("1\r\n");
      EXPECT_EQ(store.Read(), "1\r\n");
      store.ShareDrive();
      c.meanwhile(dir, path);
      EXPECT_EQ(StopOf([&] { store.Write(kFile); }).message, c.message);
      if (*c.message == '\0') {
        EXPECT_EQ(FileBytes(path), kFile);
        EXPECT_EQ(store.Read(), kFile);
      }
    }
}

// Faults the host makes even for root.
TEST(CheckpointStoreTest, HostFaultsStopWithTheirMessage) {
  const TempDir dir;
  Put(dir.File("plain"), "x");
  ::mkdir(dir.File("Stack.Dat").c_str(), 0755);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, dir.File("socket").c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  Put(dir.File("there"), kFile);
  Put(dir.File("long"), std::string(4097, '1'));

  enum Call { kWrite, kRead };
  const struct {
    const char* name;
    Call call;
    std::string path;
    const char* message;
  } kCases[] = {
      {"missing folder, write", kWrite, dir.File("Windows/Stack.Dat"), "Path not found"},
      {"missing folder, read", kRead, dir.File("Windows/Stack.Dat"), "Path not found"},
      {"a file on the path, write", kWrite, dir.File("plain/Stack.Dat"), "Path not found"},
      {"a file on the path, read", kRead, dir.File("plain/Stack.Dat"), "Path not found"},
      {"missing file, read", kRead, dir.File("absent"), "File not found"},
      {"a folder named like the file, write", kWrite, dir.File("Stack.Dat"),
       "Path/File access error"},
      {"a folder named like the file, read", kRead, dir.File("Stack.Dat"),
       "Path/File access error"},
      // Nothing may wait for the other end of a pipe, nor read without end.
      {"a pipe, write", kWrite, dir.File("fifo"), "Path/File access error"},
      {"a pipe, read", kRead, dir.File("fifo"), "Path/File access error"},
      {"a socket, write", kWrite, dir.File("socket"), "Path/File access error"},
      {"a socket, read", kRead, dir.File("socket"), "Path/File access error"},
      {"far longer than the game writes", kRead, dir.File("long"), "Device I/O error"},
  };
  for (const DriveReach reach : kReaches)
    for (const auto& c : kCases) {
      SCOPED_TRACE(NameOf(reach) + ": " + c.name);
      CheckpointStore store(c.path, nullptr, reach);
      const int freeFd = LowestFreeFd();
      const snirkel::testing::Stop stop = StopOf([&] {
        if (c.call == kWrite) {
          store.Write(kFile);
        } else {
          store.Read();
        }
      });
      EXPECT_EQ(stop.message, c.message);
      EXPECT_EQ(stop.location,
                c.call == kWrite ? location::kCheckpointWrite : location::kCheckpointRead);
      EXPECT_EQ(LowestFreeFd(), freeFd) << "a descriptor leaked";
    }
  EXPECT_EQ(FileBytes(dir.File("there")), kFile);
  ::close(socketFd);
}

// A pipe with a reader takes no bytes meant for the file.
TEST(CheckpointStoreTest, APipeWithAReaderGetsNothing) {
  const TempDir dir;
  const std::string path = dir.File("Stack.Dat");
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  CheckpointStore store(path);
  EXPECT_EQ(StopOf([&] { store.Write(kFile); }).message, "Path/File access error");
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
}

// A device in the file's place, or a link to one, is refused for what it is before a byte
// goes to it or comes from it: the game's own stop, never the device's answer ("Disk full"
// from /dev/full, nothing kept by /dev/null, no end to /dev/zero, a disk overwritten).
TEST(CheckpointStoreTest, ADeviceIsRefusedBeforeAnyByteGoesToIt) {
  const TempDir dir;
  struct Case {
    const char* name;
    std::string target;  // the device the file is a link to
  };
  std::vector<Case> cases = {
      {"/dev/null", "/dev/null"}, {"/dev/zero", "/dev/zero"}, {"/dev/full", "/dev/full"}};
  // A block device of a loop that is not set up: were it opened, it would say "not ready".
  if (::mknod(dir.File("block").c_str(), S_IFBLK | 0600, makedev(7, 250)) == 0) {
    cases.push_back({"a block device", dir.File("block")});
  }
  for (const DriveReach reach : kReaches)
    for (const Case& c : cases) {
      SCOPED_TRACE(NameOf(reach) + ": a link to " + c.name);
      const std::string path = dir.File("Stack.Dat");
      ::unlink(path.c_str());
      ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0);
      CheckpointStore store(path, nullptr, reach);
      EXPECT_EQ(StopOf([&] { store.Write(kFile); }).message, "Path/File access error");
      EXPECT_EQ(StopOf([&] { store.Read(); }).message, "Path/File access error");
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
      EXPECT_FALSE(std::filesystem::exists(path + ".new")) << "left beside it";
    }
}

// A link to a file is written through: the file it ends in gets the bytes, the link stays.
TEST(CheckpointStoreTest, ALinkToAFileIsWrittenThroughAndStaysALink) {
  for (const DriveReach reach : kReaches) {
    SCOPED_TRACE(NameOf(reach));
    const TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("kept").c_str(), 0755), 0);
    const std::string target = dir.File("kept/Stack.Dat");
    Put(target, std::string(100, 'o'));
    const std::string path = dir.File("Stack.Dat");
    ASSERT_EQ(::symlink("kept/Stack.Dat", path.c_str()), 0);
    CheckpointStore store(path, nullptr, reach);
    store.Write(kFile);
    EXPECT_EQ(store.Read(), kFile);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(FileBytes(target), kFile);
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_FALSE(std::filesystem::exists(target + ".new"));
  }
}

// What a write ended half-way leaves beside the file (its new bytes, in part) is no hindrance
// to the next, which goes on as if nothing were there; only something else in that place,
// which no run of ours made, stops it, and stays.
TEST(CheckpointStoreTest, WhatAWriteEndedHalfWayLeftBesideIsNoHindrance) {
  const struct {
    const char* name;
    std::function<void(const TempDir&, const std::string& beside)> leave;
    const char* message;  // of the stop, or empty
  } kCases[] = {
      {"a part of the new bytes",
       [](const TempDir&, const std::string& beside) { Put(beside, "12,20,2"); }, ""},
      {"more than a whole file",
       [](const TempDir&, const std::string& beside) { Put(beside, std::string(5000, 'x')); }, ""},
      {"a link to another file",
       [](const TempDir& dir, const std::string& beside) {
         ::symlink(dir.File("other").c_str(), beside.c_str());
       },
       ""},
      {"a folder", [](const TempDir&, const std::string& beside) { ::mkdir(beside.c_str(), 0755); },
       "Path/File access error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = dir.File("Stack.Dat");
    const std::string beside = path + ".new";
    Put(path, std::string(100, 'o'));
    Put(dir.File("other"), "someone else's");
    c.leave(dir, beside);
    CheckpointStore store(path);
    EXPECT_EQ(StopOf([&] { store.Write(kFile); }).message, c.message);
    EXPECT_EQ(FileBytes(path), *c.message == '\0' ? std::string(kFile) : std::string(100, 'o'));
    EXPECT_EQ(FileBytes(dir.File("other")), "someone else's");
    if (*c.message == '\0') {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(beside)));
    }
  }
}

// Under a replay, a file that does not give back what was written to it is the drive's
// failure, not the replay's: the game would go another way than the recorded run did.
TEST(CheckpointStoreTest, UnderAReplayAReadThatDiffersFromTheWriteIsTheDrivesFailure) {
  struct Files final : StandInFiles {
    std::optional<FileFault> Fault(std::uint64_t, FileCall) override { return std::nullopt; }
    void HostFailed() override { failed = true; }
    bool failed = false;
  };
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed between" : "as written");
    const TempDir dir;
    HeadlessHost host;
    Console console(host);
    Files files;
    console.standInFiles = &files;
    CheckpointStore store(dir.File("Stack.Dat"), &console);
    store.Write(kFile);
    if (changed) Put(dir.File("Stack.Dat"), "someone else's");
    store.Read();
    EXPECT_EQ(files.failed, changed);
  }
}

// A signal that ends the program cuts a host call short; any other is waited out.
TEST(CheckpointStoreTest, OnlyAnEndSignalStopsTheRetries) {
  const std::string result = InChild([] {
    int calls = 0;
    const auto interruptedOnce = [&] {
      errno = ++calls == 1 ? EINTR : 0;
      return calls == 1 ? -1 : 7;
    };
    const auto run = [&] {
      calls = 0;
      const int result = RetryUnlessEnding(interruptedOnce);
      return std::to_string(result) + " after " + std::to_string(calls);
    };
    std::string log = run();
    NoteEndSignal(SIGTERM);
    return log + "; " + run();
  });
  EXPECT_EQ(result, "7 after 2; -1 after 1");
}

TEST(CheckpointStoreTest, NoFreeFileHandleIsTooManyFiles) {
  const TempDir dir;
  const std::string message = InChild([&] {
    CheckpointStore store(dir.File("Stack.Dat"));
    // The undefined-behaviour checker looks up a type the first time it meets it, which
    // needs a file handle of its own: let it meet the stop before the handles run out.
    StopOf([] { throw ServiceStop("", 0); });
    const rlimit limit{static_cast<rlim_t>(LowestFreeFd()), static_cast<rlim_t>(LowestFreeFd())};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
    return StopOf([&] { store.Write(kFile); }).message;
  });
  EXPECT_EQ(message, "Too many files");
}

// A file size limit stops the write partway, as a full disk does: the write on a shared
// drive, which leaves the old file whole and nothing beside it; the flush of a held file
// (the page's, in its memory), which leaves it as far as it was written. A file held open
// is let go by the failure: the next write, with room again, goes to the file now at the
// path.
TEST(CheckpointStoreTest, DiskFullLeavesTheOldFileOrAHeldOneAsFarAsItWasWritten) {
  for (const DriveReach reach : kReaches) {
    SCOPED_TRACE(NameOf(reach));
    const TempDir dir;
    const std::string path = dir.File("Stack.Dat");
    const std::string other = dir.File("other");
    constexpr rlim_t kRoom = 30;
    const std::string old(100, 'o');
    const std::string message = InChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      CheckpointStore store(path, nullptr, reach);
      store.Write(old);  // older and longer contents, held if it may be
      rlimit limit{kRoom, RLIM_INFINITY};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
      std::string result = StopOf([&] { store.Write(kFile); }).message;
      if (reach == DriveReach::OursAlone) {
        const std::optional<FileFault> fault = store.Flush();
        result = fault ? FileFailureMessage(*fault) : "flushed";
      }
      result += "; " + FileBytes(path);
      if (std::filesystem::exists(path + ".new")) result += "; left beside it";
      limit.rlim_cur = RLIM_INFINITY;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
      Put(other, "put in its place");
      if (::rename(other.c_str(), path.c_str()) != 0) return std::string("rename failed");
      store.Write(kFile);
      return result;
    });
    EXPECT_EQ(
        message,
        "Disk full; " + (reach == DriveReach::Shared ? old : std::string(kFile.substr(0, kRoom))));
    EXPECT_EQ(FileBytes(path), kFile);
  }
}

// A held file gets the last of the writes that waited whenever it is let go, and only then:
// each write before it is in memory only.
TEST(CheckpointStoreTest, AHeldFileGetsTheLastWriteWhenFlushedSharedOrGone) {
  const std::string longer(300, 'x');
  const struct {
    const char* name;
    std::function<void(std::unique_ptr<CheckpointStore>&)> letGo;
  } kCases[] = {
      {"flushed", [](std::unique_ptr<CheckpointStore>& store) { EXPECT_FALSE(store->Flush()); }},
      {"shared", [](std::unique_ptr<CheckpointStore>& store) { store->ShareDrive(); }},
      {"gone", [](std::unique_ptr<CheckpointStore>& store) { store.reset(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = dir.File("Stack.Dat");
    auto store = std::make_unique<CheckpointStore>(path, nullptr, DriveReach::OursAlone);
    // The first write reaches the file at once, so that what stands in its way is told.
    store->Write(longer);
    EXPECT_EQ(FileBytes(path), longer);
    store->Write("1\r\n");
    store->Write(kFile);
    EXPECT_EQ(store->Read(), kFile);
    EXPECT_EQ(FileBytes(path), longer);
    c.letGo(store);
    EXPECT_EQ(FileBytes(path), kFile);
    if (store) {
      EXPECT_EQ(store->Read(), kFile);
    }
  }
}

// Mounts the folder read-only in a private mount namespace; "skip: ..." when the host
// allows none.
std::string WriteOnReadOnlyFolder(const std::string& folder, const std::string& path) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return std::string("skip: no mount namespace: ") + std::strerror(errno);
    }
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    return std::string("skip: cannot mount read-only: ") + std::strerror(errno);
  }
  CheckpointStore store(path);
  return StopOf([&] { store.Write("new contents\r\n"); }).message;
}

TEST(CheckpointStoreTest, ReadOnlyFileSystemIsPermissionDenied) {
  const TempDir dir;
  const std::string path = dir.File("Stack.Dat");
  Put(path, kFile);
  const std::string message =
      InChild([&] { return WriteOnReadOnlyFolder(dir.path().string(), path); });
  if (message.rfind("skip: ", 0) == 0) GTEST_SKIP() << message.substr(6);
  EXPECT_EQ(message, "Permission denied");
  EXPECT_EQ(FileBytes(path), kFile);
}

TEST(FileErrorMessageTest, MapsEachFailure) {
  using enum FileOp;
  const struct {
    FileOp op;
    int errnoValue;
    const char* message;
  } kCases[] = {
      {OpenWrite, ENOENT, "Path not found"},
      {OpenWrite, ENOTDIR, "Path not found"},
      {OpenRead, ENOTDIR, "Path not found"},
      {OpenRead, ELOOP, "Path not found"},
      {OpenWrite, ENAMETOOLONG, "Path not found"},
      {OpenRead, ENOENT, "File not found"},
      {OpenWrite, EACCES, "Path/File access error"},
      {OpenRead, EPERM, "Path/File access error"},
      {OpenWrite, EISDIR, "Path/File access error"},
      {Read, EISDIR, "Path/File access error"},
      {OpenWrite, ESPIPE, "Path/File access error"},
      {Read, ESPIPE, "Path/File access error"},
      {OpenWrite, EROFS, "Permission denied"},
      {OpenWrite, ETXTBSY, "Permission denied"},
      {Write, EAGAIN, "Permission denied"},
      {OpenRead, EWOULDBLOCK, "Permission denied"},
      {OpenWrite, EMFILE, "Too many files"},
      {OpenWrite, ENFILE, "Too many files"},
      {OpenWrite, ENOSPC, "Too many files"},
      {OpenWrite, EDQUOT, "Too many files"},
      {OpenRead, EMFILE, "File not found"},
      {OpenRead, ENOMEM, "File not found"},
      {OpenRead, EOVERFLOW, "File not found"},
      {Write, ENOSPC, "Disk full"},
      {Write, EDQUOT, "Disk full"},
      {Write, EFBIG, "Disk full"},
      {Close, ENOSPC, "Disk full"},
      {Read, ENOSPC, "Device I/O error"},
      {OpenRead, ENOMEDIUM, "Disk not ready"},
      {Write, ENXIO, "Disk not ready"},
      {OpenWrite, ENODEV, "Disk not ready"},
      {Read, EMEDIUMTYPE, "Disk-media error"},
      {Write, EIO, "Device fault"},
      {Close, EIO, "Device fault"},
      {Read, EIO, "Device I/O error"},
      {OpenRead, EIO, "Device I/O error"},
      {OpenWrite, EIO, "Device I/O error"},
      {OpenWrite, EINVAL, "Device I/O error"},
      {Write, EBADF, "Device I/O error"},
      {Close, 0, "Device I/O error"},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(FileFailureMessage({c.op, FailureFromErrno(c.errnoValue)}), c.message)
        << "op " << static_cast<int>(c.op) << ", " << std::strerror(c.errnoValue);
  }
}

}  // namespace
}  // namespace snirkel
