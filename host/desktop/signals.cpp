#include "host/desktop/signals.h"

#include <csignal>
#include <initializer_list>

#include "files/end_signal.h"

#if defined(__unix__)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace snirkel {

#if defined(__unix__)
namespace {

// The self-pipe: the handler writes a byte, the wait polls the other end.
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void OnEndSignal(int signal) {
  const int saved = errno;
  NoteEndSignal(signal);
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void CatchEndSignals() {
  int ends[2];
  if (wakeRead < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call in progress is cut short, so the end comes at once.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int EndSignalFd() {
  return wakeRead;
}

#else

namespace {
extern "C" void OnEndSignal(int signal) {
  NoteEndSignal(signal);
}
}  // namespace

void CatchEndSignals() {
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, OnEndSignal);
}

int EndSignalFd() {
  return -1;
}

#endif

void IgnoreLostReaders() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void WatchSessionEnd(SDL_Window*) {}

}  // namespace snirkel
