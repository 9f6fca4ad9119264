#pragma once

#include "console/end_signal.h"

namespace snirkel {

// SIGINT, SIGTERM and SIGHUP end the program cleanly, display given back, with the
// usual exit code of 128 plus the signal's number.
void CatchEndSignals();

}  // namespace snirkel
