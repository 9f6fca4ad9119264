#pragma once

namespace snirkel {

// The signal that asked the program to end (SIGINT, SIGTERM, SIGHUP...), or 0. Kept here
// so that every host service can see it and give up a call that a signal cut short.
int PendingEndSignal();
// Safe to call from a signal handler.
void NoteEndSignal(int signal);

// Thrown on the game's thread by a service that an end signal cut short; the program ends
// with 128 plus the signal's number, as it does for a signal anywhere else.
struct EndSignalStop {
  int signal;
};

}  // namespace snirkel
