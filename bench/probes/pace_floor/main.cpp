// The least a windowed game stepping ten times a second can cost on this machine, measured
// by bench/pace_window.sh beside the real program: a bare Xlib window named as the game's,
// asleep until its first key, then at every 100 ms the checkpoint file written and read
// back with the same system calls the game makes, and one cell put on the window and
// flushed. No game, no SDL, no pacing of passes: whatever the real program costs above
// this is its own work.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr long kStepNanos = 100'005'000;  // 20001 passes of 5 us
constexpr int kCell = 11;
// 61 bytes, as a level-1 checkpoint is; its head at none of the probe's corners.
constexpr char kCheckpoint[] =
    "36,39,308,275,66,363,\"Left\",\"Left\",99,143,0\r\n0,0,20,1,20000\r\n";

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

long long Nanos(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Open, size, write, close; open, read, close: what the game's checkpoint does.
void Checkpoint(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return;
  lseek(fd, 0, SEEK_END);
  if (pwrite(fd, kCheckpoint, sizeof kCheckpoint - 1, 0) < 0) std::perror("pace_floor: write");
  close(fd);
  fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  char bytes[256];
  if (pread(fd, bytes, sizeof bytes, 0) < 0) std::perror("pace_floor: read");
  close(fd);
}

void MakeFolders(const std::string& path) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

}  // namespace

int main() {
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (stateHome == nullptr) {
    std::fprintf(stderr, "pace_floor: XDG_STATE_HOME is not set\n");
    return 2;
  }
  const std::string folder = std::string(stateHome) + "/snirkel/drive_c/Windows";
  MakeFolders(folder);
  const std::string path = folder + "/Stack.Dat";

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "pace_floor: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0,
                                            0, BlackPixel(display, screen));
  XStoreName(display, window, "Snirkel");
  XSelectInput(display, window, KeyPressMask);
  XMapWindow(display, window);
  const GC gc = DefaultGC(display, screen);
  std::vector<char> pixels(kCell * kCell * 4, 0);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                               static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                               pixels.data(), kCell, kCell, 32, 0);
  XFlush(display);

  bool stepping = false;
  long long due = 0;
  int step = 0;
  pollfd wait{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress && !stepping) {
        stepping = true;
        due = Nanos(Now()) + kStepNanos;
      }
    }
    if (!stepping) {
      poll(&wait, 1, -1);
      continue;
    }
    const long long left = due - Nanos(Now());
    if (left > 0) {
      const timespec timeout{static_cast<time_t>(left / 1'000'000'000), left % 1'000'000'000};
      if (ppoll(&wait, 1, &timeout, nullptr) > 0) continue;
    }
    due += kStepNanos;
    Checkpoint(path);
    // A cell along the top, in another colour each time, as a step draws one.
    for (std::size_t at = 0; at < pixels.size(); ++at) pixels[at] = (step % 2 == 0) ? 0x55 : 0;
    XPutImage(display, window, gc, image, 0, 0, (step % 50) * kCell, 0, kCell, kCell);
    XFlush(display);
    ++step;
  }
}
