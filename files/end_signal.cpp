/*
 * Keeps the latest noted signal in one lock-free atomic. Relaxed order is enough, since the number
 * itself is all that is handed over.
 */
#include "files/end_signal.h"

#include <atomic>

namespace snirkel {
namespace {

std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may only touch lock-free state");

}  // namespace

int PendingEndSignal() {
  return pendingSignal.load(std::memory_order_relaxed);
}

void NoteEndSignal(int signal) {
  pendingSignal.store(signal, std::memory_order_relaxed);
}

}  // namespace snirkel
