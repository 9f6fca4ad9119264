#pragma once

namespace snirkel {

// SIGINT, SIGTERM and SIGHUP end the program cleanly, display given back, with the
// usual exit code of 128 plus the signal's number.
void CatchEndSignals();
// The end signal that came, or 0.
int PendingEndSignal();

}  // namespace snirkel
