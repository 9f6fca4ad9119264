// Measures the real program under a private Xvfb, first on the title screen, then in play
// at speed 5: the step interval from the checkpoint file's write times (inotify), the CPU
// share of one core of the program and the X server together, the wake-ups of all the
// program's threads, the peak memory, and the time from a key sent to the window to the
// turn marker on the screen. Play is two stretches of SECONDS: the first only types the
// turns (CPU and wake-ups), finding the steps by reading the checkpoint file every 2 ms, so
// that nothing of the probe's runs inside the program's calls; the second watches the file
// with inotify (step intervals) and also reads the window back after each turn (key to
// marker, and what CPU and wake-ups come to while looking).
// Usage: snirkel_pace_probe PROGRAM SECONDS [TITLE_SECONDS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/fixture/child_process.h"
#include "tests/window/fixture/virtual_display.h"
#include "tests/window/fixture/x_client.h"

namespace {

using snirkel::testing::ChildProcess;
using snirkel::testing::VirtualDisplay;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCell = 11;
constexpr double kNominalStepMs = 20001 * 0.005;  // passes per step at speed 5, 5 us each

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The sum over every thread of `pid` of what `read` makes of its file `name` in /proc.
template <typename Read>
std::int64_t SumOverThreads(pid_t pid, const char* name, Read read) {
  std::int64_t total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code gone;
  for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
    std::ifstream in(task.path() / name);
    total += read(in);
  }
  return total;
}

// Nanoseconds every thread of `pid` has run, from the scheduler's own accounting.
std::int64_t CpuNanos(pid_t pid) {
  return SumOverThreads(pid, "schedstat", [](std::ifstream& in) {
    std::int64_t onCpu = 0;
    return in >> onCpu ? onCpu : 0;
  });
}

// Times any thread of `pid` has been switched out, which is how often it woke: it sleeps
// (voluntary) or is put aside (involuntary), and each comes back once. With `putAside`,
// only the involuntary ones, which a busy machine adds.
std::int64_t WakeUps(pid_t pid, bool putAside = false) {
  return SumOverThreads(pid, "status", [putAside](std::ifstream& in) {
    std::int64_t switches = 0;
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("ctxt_switches:") != std::string::npos &&
          (!putAside || line.rfind("nonvoluntary", 0) == 0)) {
        switches += std::atoll(line.c_str() + line.find(':') + 1);
      }
    }
    return switches;
  });
}

std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      std::string value = line.substr(name.size() + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      return value;
    }
  }
  return "?";
}

struct Head {
  int x = 0, y = 0;
  std::string heading;
};

// The head after the step whose checkpoint this is: the file holds it before the move.
std::optional<Head> HeadAfterStep(const std::string& bytes) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : bytes) {
    if (c == ',' || c == '\n') {
      fields.push_back(field);
      field.clear();
    } else if (c != '\r' && c != '"') {
      field += c;
    }
  }
  if (fields.size() < 10) return std::nullopt;
  Head head{std::atoi(fields[8].c_str()), std::atoi(fields[9].c_str()), fields[7]};
  if (head.heading == "Right") head.x += kCell;
  if (head.heading == "Left") head.x -= kCell;
  if (head.heading == "Up") head.y -= kCell;
  if (head.heading == "Down") head.y += kCell;
  return head;
}

// The checkpoint file's writes as they happen.
class WriteWatch {
 public:
  explicit WriteWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_CLOEXEC);
    // Written beside and renamed onto its name.
    inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    thread_ = std::thread([this] { Run(); });
  }
  ~WriteWatch() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::vector<Clock::time_point> Times() {
    std::lock_guard lock(mutex_);
    return times_;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return times_.size();
  }

 private:
  void Run() {
    alignas(inotify_event) char buffer[4096];
    while (!stop_) {
      timeval timeout{0, 100'000};
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(fd_, &ready);
      if (select(fd_ + 1, &ready, nullptr, nullptr, &timeout) <= 0) continue;
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      const Clock::time_point now = Clock::now();
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name) == "Stack.Dat") {
          std::lock_guard lock(mutex_);
          times_.push_back(now);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Clock::time_point> times_;
};

// Keys as `xdotool key --window` sends them: a KeyPress and a KeyRelease to the window.
class Keyboard {
 public:
  Keyboard(Display* display, Window window) : display_(display), window_(window) {}
  void Press(KeySym symbol) {
    XKeyEvent key{};
    key.display = display_;
    key.window = window_;
    key.root = DefaultRootWindow(display_);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display_, symbol);
    for (int type : {KeyPress, KeyRelease}) {
      key.type = type;
      XSendEvent(display_, window_, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&key));
    }
    XFlush(display_);
  }

 private:
  Display* display_;
  Window window_;
};

unsigned long PixelAt(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0ul;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

// The marker colours as the window shows them at depth 24.
unsigned long MarkerPixel(const std::string& heading) {
  if (heading == "Down") return 0xAAAAAA;  // colour 7
  if (heading == "Left") return 0x5555FF;  // colour 9
  if (heading == "Up") return 0xAA00AA;    // colour 5
  return 0xAA0000;                         // colour 4
}

struct Corner {
  int x, y;
  KeySym key;
  const char* heading;
};

// Down from the start cell, then a 12 x 7 cell loop below the food area (the top-left 30 x 30
// cells), so that the snake stays short; level 1 has no walls. Without pacing the snake is
// at the bottom border long before a key can turn it: the game-over screen then waits.
constexpr Corner kCorners[] = {
    {22, 440, XK_Right, "Right"},
    {154, 440, XK_Up, "Up"},
    {154, 363, XK_Left, "Left"},
    {22, 363, XK_Down, "Down"},
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t rank =
      static_cast<std::size_t>(std::max(1.0, std::ceil(p / 100.0 * values.size()))) - 1;
  return values[std::min(rank, values.size() - 1)];
}

int Measure(const std::string& program, double seconds, double titleSeconds) {
  char scratchTemplate[] = "/tmp/snirkel-pace-XXXXXX";
  const std::string scratch = mkdtemp(scratchTemplate);
  int result = 1;
  {
    std::string error;
    VirtualDisplay server(scratch + "/xvfb.log", error);
    if (server.Name().empty()) {
      std::fprintf(stderr, "pace: %s\n", error.c_str());
      return 1;
    }
    Display* display = XOpenDisplay(server.Name().c_str());
    const std::string state = scratch + "/state";
    std::string windows = state + "/snirkel/drive_c/Windows";
    std::vector<std::string> command = {program};
    snirkel::testing::EnvironmentChanges environment = {{"DISPLAY", server.Name()},
                                                        {"XDG_STATE_HOME", state},
                                                        {"SDL_AUDIODRIVER", "dummy"},
                                                        {"SDL_VIDEODRIVER", std::nullopt},
                                                        {"WAYLAND_DISPLAY", std::nullopt}};
    // The Windows program, under Wine (bench/pace_wine.sh): its drive is in the prefix's
    // local application data folder, which Wine sets whatever the environment says.
    const char* wine = std::getenv("SNIRKEL_WINE");
    const char* prefix = std::getenv("SNIRKEL_WINE_PREFIX");
    if (program.ends_with(".exe") && wine != nullptr && prefix != nullptr) {
      command = {wine, "run", prefix, program};
      const passwd* user = getpwuid(geteuid());
      windows = std::string(prefix) + "/drive_c/users/" + (user ? user->pw_name : "") +
                "/AppData/Local/Snirkel/drive_c/Windows";
    }
    ChildProcess game(command, environment, scratch + "/program.log");
    snirkel::testing::XClient finder(server.Name());
    const std::optional<snirkel::testing::WindowId> found = finder.WaitForWindow("Snirkel", 10s);
    if (!found) {
      std::fprintf(stderr, "pace: no window from %s\n", program.c_str());
      return 1;
    }
    const Window window = *found;
    Keyboard keys(display, window);
    const pid_t xPid = server.ServerPid();
    // Start-up is not what is measured.
    std::this_thread::sleep_for(1s);
    const std::int64_t titleGame0 = CpuNanos(game.Pid());
    const std::int64_t titleX0 = CpuNanos(xPid);
    const std::int64_t titleWakes0 = WakeUps(game.Pid());
    std::this_thread::sleep_for(std::chrono::duration<double>(titleSeconds));
    const double titleGame =
        static_cast<double>(CpuNanos(game.Pid()) - titleGame0) / (titleSeconds * 1e7);
    const double titleX = static_cast<double>(CpuNanos(xPid) - titleX0) / (titleSeconds * 1e7);
    const double titleWakes = static_cast<double>(WakeUps(game.Pid()) - titleWakes0) / titleSeconds;
    for (KeySym key : {XK_Return, XK_5, XK_Return}) {
      keys.Press(key);
      std::this_thread::sleep_for(300ms);
    }
    keys.Press(XK_Down);  // the first arrow starts the level
    std::this_thread::sleep_for(500ms);

    // An inotify watch on the folder would run inside the program's every close of the
    // file, to wake the watcher: in the stretch that counts CPU, the file is read instead.
    std::unique_ptr<WriteWatch> writes;
    std::string lastBytes;
    std::size_t polledSteps = 0;
    const auto steps = [&] {
      if (writes) return writes->Count();
      std::string bytes = snirkel::testing::ReadFile(windows + "/Stack.Dat");
      if (bytes != lastBytes) {
        lastBytes = std::move(bytes);
        ++polledSteps;
      }
      return polledSteps;
    };

    // Each stretch turns the snake at the same corners; only the second reads the window
    // back for every turn, which costs the X server more than the program's own pictures.
    struct Stretch {
      double elapsed = 0, program = 0, x = 0, wakes = 0, putAside = 0;
      std::vector<double> latencies;
    };
    const auto play = [&](bool look) {
      Stretch stretch;
      const std::int64_t game0 = CpuNanos(game.Pid());
      const std::int64_t x0 = CpuNanos(xPid);
      const std::int64_t wakes0 = WakeUps(game.Pid());
      const std::int64_t putAside0 = WakeUps(game.Pid(), true);
      const Clock::time_point start = Clock::now();
      std::size_t seen = steps();
      while (Clock::now() - start < std::chrono::duration<double>(seconds) && game.Running()) {
        if (steps() == seen) {
          std::this_thread::sleep_for(writes ? 200us : 2ms);
          continue;
        }
        seen = steps();
        const std::optional<Head> head =
            HeadAfterStep(snirkel::testing::ReadFile(windows + "/Stack.Dat"));
        if (!head) continue;
        for (const Corner& corner : kCorners) {
          if (head->x != corner.x || head->y != corner.y || head->heading == corner.heading) {
            continue;
          }
          const Clock::time_point sent = Clock::now();
          keys.Press(corner.key);
          const unsigned long want = MarkerPixel(corner.heading);
          while (look && Clock::now() - sent < 200ms) {
            if ((PixelAt(display, window, corner.x + 5, corner.y + 5) & 0xFFFFFF) == want) {
              stretch.latencies.push_back(Ms(Clock::now() - sent));
              break;
            }
            // Looking costs the X server too; this keeps it small against what is measured.
            std::this_thread::sleep_for(100us);
          }
        }
      }
      stretch.elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      stretch.program = static_cast<double>(CpuNanos(game.Pid()) - game0) / (stretch.elapsed * 1e7);
      stretch.x = static_cast<double>(CpuNanos(xPid) - x0) / (stretch.elapsed * 1e7);
      stretch.wakes = static_cast<double>(WakeUps(game.Pid()) - wakes0) / stretch.elapsed;
      stretch.putAside =
          static_cast<double>(WakeUps(game.Pid(), true) - putAside0) / stretch.elapsed;
      return stretch;
    };
    const Stretch typed = play(false);
    writes = std::make_unique<WriteWatch>(windows);
    const Stretch looked = play(true);
    const std::string peak = StatusField(game.Pid(), "VmHWM");
    const std::vector<double>& latencies = looked.latencies;

    const std::vector<Clock::time_point> times = writes->Times();
    std::vector<double> intervals, deviations;
    for (std::size_t i = 1; i < times.size(); ++i) {
      intervals.push_back(Ms(times[i] - times[i - 1]));
      deviations.push_back(std::abs(intervals.back() - kNominalStepMs));
    }
    std::printf("%s\n", program.c_str());
    std::printf(
        "  title screen   %.1f s: CPU %.3f%% of a core (program %.3f%%, X server %.3f%%), "
        "%.1f wake-ups/s\n",
        titleSeconds, titleGame + titleX, titleGame, titleX, titleWakes);
    std::printf("  steps          %zu intervals in the second %.1f s%s\n", intervals.size(),
                looked.elapsed, game.Running() ? "" : " (the program ended)");
    std::printf("  step interval  median %.3f ms, p99 |interval - %.3f ms| %.3f ms, max %.3f ms\n",
                Percentile(intervals, 50), kNominalStepMs, Percentile(deviations, 99),
                Percentile(deviations, 100));
    std::printf("  CPU            %.3f%% of a core (program %.3f%%, X server %.3f%%)\n",
                typed.program + typed.x, typed.program, typed.x);
    std::printf(
        "  wake-ups       %.1f a second, all the program's threads (%.1f of them put aside "
        "by the scheduler)\n",
        typed.wakes, typed.putAside);
    std::printf(
        "  while looking  CPU %.3f%% of a core (program %.3f%%, X server %.3f%%), "
        "%.1f wake-ups/s\n",
        looked.program + looked.x, looked.program, looked.x, looked.wakes);
    std::printf("  peak memory    %s (VmHWM)\n", peak.c_str());
    if (latencies.empty()) {
      std::printf("  key to marker  not measured: no turn was reached\n");
    } else {
      std::printf("  key to marker  median %.2f ms, max %.2f ms over %zu turns\n",
                  Percentile(latencies, 50), Percentile(latencies, 100), latencies.size());
    }
    XCloseDisplay(display);
    result = 0;
  }
  std::filesystem::remove_all(scratch);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM SECONDS [TITLE_SECONDS]\n", argv[0]);
    return 2;
  }
  return Measure(argv[1], std::atof(argv[2]), argc == 4 ? std::atof(argv[3]) : 10);
}
