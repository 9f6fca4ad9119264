#pragma once

struct SDL_Window;

namespace snirkel {

// SIGINT, SIGTERM and SIGHUP end the program cleanly, display given back, with the usual
// exit code of 128 plus the signal's number (PendingEndSignal). They are never blocked, so a
// slow call is cut short by one.
void CatchEndSignals();
// Readable once an end signal has come: a wait that watches it wakes at once, however
// close to its start the signal came. -1 where there is none.
int EndSignalFd();
// A reader gone from the pipe that stdout or stderr writes to (`snirkel | head`) makes the
// write fail, never ends the program: a message lost is no failure of the game.
void IgnoreLostReaders();
// The desktop session ending (log-off, shut-down) ends the program as those signals do.
// Linux sends the signals themselves; Windows tells the window. On Windows the window
// also answers kRaiseMessageName, by coming to the front.
void WatchSessionEnd(SDL_Window* window);

// The window message (registered by this name) by which a second start of the program on
// Windows asks the running copy's window to come to the front.
inline constexpr const char* kRaiseMessageName = "Snirkel.ComeForward";

}  // namespace snirkel
