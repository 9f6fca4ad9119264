// The real program on a drive that is against it: a device where the checkpoint file should
// be, in a headless replay and in play; and the program killed at each system call of a
// checkpoint's write in turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/checkpoint_file.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

namespace fs = std::filesystem;

using HostileDrive = WindowTest;

const std::string kReplay = std::string(SNIRKEL_SOURCE_DIR) + "/tests/replays/speed4-level3.replay";

// What a command prints on its standard output, or nothing when it fails to start.
std::optional<std::string> Output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char chunk[256];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

// A block device of a test's own: a loop device over an image file filled with a pattern, so
// that any byte written into it shows. Not there when the host gives no loop devices.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) : image_(image) {
    std::FILE* file = std::fopen(image.c_str(), "wb");
    if (file == nullptr) return;
    pattern_.assign(1 << 16, '\xAA');
    const bool written = std::fwrite(pattern_.data(), 1, pattern_.size(), file) == pattern_.size();
    if (std::fclose(file) != 0 || !written) return;
    const std::optional<std::string> device =
        Output("losetup --find --show '" + image + "' 2>/dev/null");
    if (device && !device->empty()) device_ = device->substr(0, device->find('\n'));
  }
  ~LoopDevice() {
    if (!device_.empty()) Output("losetup --detach '" + device_ + "'");
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& Device() const { return device_; }
  bool Untouched() const { return ReadFile(image_) == pattern_; }

 private:
  std::string image_;
  std::string pattern_;
  std::string device_;
};

// What stands in the checkpoint file's place, made in `windows` at `file`; `untouched` says
// afterwards whether it still holds what it held, when that can be told.
struct NoFile {
  const char* name;
  std::function<bool(const std::string& file)> lay;
  std::function<bool()> untouched = [] { return true; };
};

// A device, or a link to one, or a pipe, in the checkpoint file's place is refused before a
// byte goes to it: the game's own stop, exit 1, in play; a drive failure, exit 1, in a
// replay, which is a good one and is not called bad.
TEST_F(HostileDrive, ADeviceForTheCheckpointIsRefusedBeforeAnyByteGoesToIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  LoopDevice loop(temp_.File("image"));
  int pipeReader = -1;
  std::vector<NoFile> cases = {
      {"a link to /dev/null",
       [](const std::string& f) { return ::symlink("/dev/null", f.c_str()) == 0; }},
      {"a link to /dev/zero",
       [](const std::string& f) { return ::symlink("/dev/zero", f.c_str()) == 0; }},
      {"a pipe with a reader",
       [&](const std::string& f) {
         if (::mkfifo(f.c_str(), 0644) != 0) return false;
         pipeReader = ::open(f.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         return pipeReader >= 0;
       },
       [&] {
         char byte;
         const bool empty = ::read(pipeReader, &byte, 1) == 0;
         ::close(pipeReader);
         return empty;
       }},
  };
  if (!loop.Device().empty()) {
    cases.push_back(
        {"a link to a block device",
         [&](const std::string& f) { return ::symlink(loop.Device().c_str(), f.c_str()) == 0; },
         [&] { return loop.Untouched(); }});
  } else {
    std::fprintf(stderr, "no loop device to be had: the block device's case is left out\n");
  }

  for (const NoFile& c : cases) {
    for (const bool headless : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (headless ? ", a headless replay" : ", in play"));
      std::error_code ignored;
      fs::remove_all(DriveFolder(), ignored);
      fs::create_directories(WindowsFolder());
      ASSERT_TRUE(c.lay(CheckpointFile()));
      if (headless) {
        ASSERT_NO_FATAL_FAILURE(StartGame({.command = {SNIRKEL_BINARY, "--replay", kReplay,
                                                       "--headless", "--state-dir", StateFolder()},
                                           .keepDrive = true,
                                           .awaitWindow = false}));
        EXPECT_EQ(game_->WaitExit(kPatience), 1);
        const std::string said = ReadFile(GameLog());
        const std::string last = "snirkel: drive C: in " + DriveFolder() +
                                 " failed; the replay could not be played out\n";
        EXPECT_TRUE(said.ends_with(last)) << said;
        EXPECT_EQ(said.find("does not follow"), std::string::npos) << said;
      } else {
        ASSERT_NO_FATAL_FAILURE(StartGame({.keepDrive = true}));
        ASSERT_NO_FATAL_FAILURE(ReachPlayfield());
        Type({"Right"});
        EXPECT_TRUE(Sees([&](const Picture&) {
          return ReadFile(GameLog()).find("Path/File access error") == std::string::npos
                     ? "no error stop"
                     : "";
        }));
        EXPECT_EQ(EndErrorStop(), 1);
      }
      EXPECT_TRUE(c.untouched()) << "bytes went into it";
      EXPECT_FALSE(fs::exists(fs::symlink_status(CheckpointFile() + ".new"))) << "left beside it";
    }
  }
}

// One system call in strace's log: its name, which of its kind it is, its line.
struct Call {
  std::string name;
  int ordinal;
  std::string line;
};

std::vector<Call> CallsIn(const std::string& log) {
  std::vector<Call> calls;
  std::map<std::string, int> seen;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    const std::size_t paren = line.find('(');
    if (line.empty() || line[0] == '+' || line[0] == '-' || paren == std::string::npos) continue;
    const std::string name = line.substr(0, paren);
    calls.push_back({name, ++seen[name], line});
  }
  return calls;
}

// The call as it is entered: its name and first argument, the same in every run.
std::string Entered(const std::string& line) {
  return line.substr(0, line.find_first_of(",)"));
}

// Whether the bytes are one whole checkpoint, as the game writes one.
bool WholeCheckpoint(const std::string& bytes) {
  GameState state;
  std::string again;
  if (ReadCheckpointFields(bytes, state) != nullptr) return false;
  FormatCheckpoint(state, again);
  return again == bytes;
}

// The program killed (SIGKILL, by strace) as it enters each system call between two
// checkpoint reads in turn, the write of the second checkpoint among them: the file is then
// the older checkpoint or the newer, whole, and never the newer one's lines with the rest of
// the older; what the kill left beside it hinders no later run, which plays the replay out.
TEST_F(HostileDrive, KilledAtEachSystemCallOfACheckpointWriteTheFileIsTheOldOrTheNew) {
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << strace;
  // A container may keep ptrace from its processes.
  if (RunToEnd({strace, "-qq", "-o", "/dev/null", "/bin/true"}, {}, temp_.File("probe.out"),
               kPatience) != 0) {
    GTEST_SKIP() << "strace cannot trace here: " << ReadFile(temp_.File("probe.out"));
  }
  const std::string reference = temp_.File("reference");
  const std::string log = temp_.File("reference.log");
  const std::vector<std::string> game = {SNIRKEL_BINARY, "--replay", kReplay, "--headless",
                                         "--state-dir"};
  const auto run = [&](std::vector<std::string> prefix, const std::string& folder,
                       const std::string& output) {
    prefix.insert(prefix.end(), game.begin(), game.end());
    prefix.push_back(folder);
    // A sanitizer build's leak check stops a traced program; its leaks are looked for in
    // every other test.
    return RunToEnd(prefix, {{"ASAN_OPTIONS", "detect_leaks=0"}}, output, kPatience);
  };
  // The main thread only (no -f): the game's own, which writes the checkpoint.
  ASSERT_EQ(run({strace, "-qq", "-o", log, "--"}, reference, temp_.File("reference.out")), 0);
  const std::string played = ReadFile(temp_.File("reference.out"));
  const std::vector<Call> calls = CallsIn(ReadFile(log));

  // The checkpoint's reads, and the first that reads a shorter file than the one before
  // (the case that cutting an overwritten file to length once mended too late).
  std::vector<std::size_t> reads;
  std::vector<long> lengths;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string& line = calls[i].line;
    if (calls[i].name == "openat" && line.find("Stack.Dat\"") != std::string::npos &&
        line.find("O_RDONLY") != std::string::npos) {
      reads.push_back(i);
    }
    if (!reads.empty() && reads.back() < i && calls[i].name.starts_with("pread") &&
        lengths.size() < reads.size()) {
      lengths.push_back(std::stol(line.substr(line.rfind('=') + 1)));
    }
  }
  ASSERT_GE(lengths.size(), 3u) << "too few checkpoints read in the reference run";
  std::size_t second = 2;
  for (std::size_t k = 2; k < lengths.size() && k < 400; ++k) {
    if (lengths[k] < lengths[k - 1]) {
      second = k;
      break;
    }
  }

  std::optional<std::string> older;
  std::optional<std::string> newer;
  for (std::size_t i = reads[second - 1] + 1; i <= reads[second]; ++i) {
    const Call& call = calls[i];
    SCOPED_TRACE(call.line);
    const std::string folder = temp_.File("killed" + std::to_string(i));
    const std::string killedLog = temp_.File("killed" + std::to_string(i) + ".log");
    const std::string inject =
        "inject=" + call.name + ":signal=KILL:when=" + std::to_string(call.ordinal);
    EXPECT_EQ(run({strace, "-qq", "-o", killedLog, "-e", "trace=" + call.name, "-e", inject, "--"},
                  folder, killedLog + ".out"),
              128 + 9);
    // Killed where the reference run made this call, not elsewhere.
    const std::vector<Call> made = CallsIn(ReadFile(killedLog));
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(Entered(made.back().line), Entered(call.line));

    const std::string file = folder + "/drive_c/Windows/Stack.Dat";
    const std::string bytes = ReadFile(file);
    EXPECT_TRUE(WholeCheckpoint(bytes)) << "the file holds:\n" << bytes;
    if (!older) older = bytes;
    if (bytes != *older) {
      if (!newer) newer = bytes;
      EXPECT_EQ(bytes, *newer) << "neither the older checkpoint nor the newer";
    } else {
      EXPECT_FALSE(newer) << "the older checkpoint back after the newer";
    }

    const std::string again = temp_.File("again" + std::to_string(i) + ".out");
    EXPECT_EQ(run({}, folder, again), 0) << ReadFile(again);
    EXPECT_EQ(ReadFile(again), played);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder + "/drive_c/Windows")) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Stack.Dat"});
    EXPECT_EQ(ReadFile(file), ReadFile(reference + "/drive_c/Windows/Stack.Dat"));
    fs::remove_all(folder);
  }
  EXPECT_TRUE(older && newer) << "the checkpoint never changed across the kills";
}

}  // namespace
}  // namespace snirkel::testing
