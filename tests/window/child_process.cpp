/*
 * Starts programs with posix_spawn under an altered environment, sends their output to a file, and
 * turns their wait status into one exit code. The constructor leaves a pid, or -1 when the spawn
 * fails, and the rest goes through Running(), which reaps the child and stores its exit code;
 * WaitExit() polls it, and the destructor and RunToEnd() rely on WaitExit(). The free functions at
 * the end look at processes through /proc, by their environment or their stopped state.
 */
#include "tests/window/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace snirkel::testing {
namespace {

// Inherited variables named in `changes` are dropped first and those with a value appended after,
// so a changed name never appears twice. With A=1 inherited, {A: "2"} gives only A=2, and {A:
// nullopt} gives no A.
std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    if (changes.count(name) == 0) result.push_back(variable);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  // A sanitizer build of the program would otherwise fail on leaks inside system libraries;
  // passed over, they are not listed, so that what the program says is its own.
  if (changes.count("LSAN_OPTIONS") == 0 && std::getenv("LSAN_OPTIONS") == nullptr) {
    result.push_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") +
                     SNIRKEL_LEAK_SUPPRESSIONS);
  }
  return result;
}

// The pointers lead into `strings`, which must outlive them and stay unaltered; the closing null
// is the end mark posix_spawn needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const EnvironmentChanges& environment, const std::string& outputPath,
                           int passFd) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChangedEnvironment(environment);
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 must be opened before it is copied to 2: both then share one open file, and
  // O_APPEND keeps what an earlier run wrote there.
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
  pid_t pid = -1;
  // The path is taken as given, with no search of PATH, so `argv` needs at least one entry.
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(),
                  envPointers.data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // Asked first, so that an X server removes its lock file and socket.
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (WaitExit(std::chrono::seconds(3))) return;
  kill(pid_, SIGKILL);
  WaitExit(std::chrono::seconds(3));
}

bool ChildProcess::Running() {
  // Once reaped, the pid may be given to another process, so a stored exit code ends all further
  // waiting on it.
  if (pid_ <= 0 || exitCode_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  exitCode_ = ExitCodeOf(status);
  endedBySignal_ = WIFSIGNALED(status);
  return false;
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The child is looked at before the clock, so a zero timeout still notices one that has ended.
  // One that never started gives nothing at once.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return exitCode_;
}

std::optional<int> RunToEnd(const std::vector<std::string>& argv,
                            const EnvironmentChanges& environment, const std::string& outputPath,
                            std::chrono::milliseconds timeout) {
  ChildProcess child(argv, environment, outputPath);
  if (!child.Started()) return std::nullopt;
  // On a timeout the destructor of `child` ends the program before the caller gets its empty
  // result.
  return child.WaitExit(timeout);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SomeProcessCarries(const std::string& entry) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream in(process.path() / "environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(in), {}};
    std::size_t begin = 0;
    for (std::size_t end; (end = environment.find('\0', begin)) != std::string::npos;
         begin = end + 1) {
      // Entries end in a NUL and are compared whole, so "A=1" does not match "A=12". An unreadable
      // environ reads as empty and matches nothing.
      if (environment.compare(begin, end - begin, entry) == 0) return true;
    }
  }
  return false;
}

bool HoldStill(pid_t pid) {
  if (kill(pid, SIGSTOP) != 0) return false;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  do {
    // The state follows the name in parentheses, which may itself hold blanks.
    const std::string text = ReadFile(stat);
    // The last ')' is sought because the name may hold one too: in "12 (a) b) T 1" the state
    // stands two past it.
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return true;
}

}  // namespace snirkel::testing
