#include "console/sdl/signals.h"

#include <signal.h>

#include <initializer_list>

namespace snirkel {
namespace {

extern "C" void OnEndSignal(int signal) {
  NoteEndSignal(signal);
}

}  // namespace

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress is cut short, so the end comes at once.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace snirkel
