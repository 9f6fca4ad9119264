#include "console/sdl/signals.h"

#include <signal.h>

#include <atomic>

namespace snirkel {
namespace {

std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");

extern "C" void OnEndSignal(int signal) { pendingSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

void CatchEndSignals() {
  struct sigaction action{};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress is cut short, so the end comes at once.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int PendingEndSignal() { return pendingSignal.load(std::memory_order_relaxed); }

}  // namespace snirkel
