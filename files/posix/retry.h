#pragma once

#include <cerrno>

#include "files/end_signal.h"

namespace snirkel {

// Runs a system call again when a signal cut it short, unless that signal ends the
// program: then its failure (errno EINTR) is given back for the caller to give up.
template <class Call>
auto RetryUnlessEnding(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR || PendingEndSignal() != 0) return result;
  }
}

}  // namespace snirkel
