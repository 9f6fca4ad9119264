#include "host/desktop/signals.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdio>

#include "files/end_signal.h"

namespace snirkel {
namespace {

// The exit codes a Linux host gives the same ends: 128 plus these.
constexpr int kInterrupt = 2;   // Ctrl+C, as SIGINT
constexpr int kHangUp = 1;      // the console closed or the user logging off, as SIGHUP
constexpr int kTerminate = 15;  // the system shutting down, as SIGTERM
constexpr int kBreak = 21;      // Ctrl+Break: Windows' own SIGBREAK
// After a close, log-off or shut-down the system ends the process once the handler
// returns, so the handler holds on while the game's thread ends the program itself.
constexpr DWORD kHoldMillis = 10'000;

void Wake() {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

WNDPROC windowProcedure = nullptr;
UINT raiseMessage = 0;

// Wine (8) takes a window to the foreground without asking the window manager for the
// focus, which stays with the other window: the game would play on behind it, its keys
// going there.
bool ForegroundLeavesTheFocus() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A second start asks for the window, having let this process take the foreground. Where
// Windows still refuses it, the taskbar button flashes until the player comes, and the
// window is left as it is: restored without the focus, the game would play on unseen.
void ComeForward(HWND window) {
  if (ForegroundLeavesTheFocus() || !SetForegroundWindow(window) ||
      GetForegroundWindow() != window) {
    FLASHWINFO flash{sizeof(FLASHWINFO), window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
    return;
  }
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
}

// The session ends once every window has answered this; the game's thread then ends the
// program as far as it can before the system stops it.
LRESULT CALLBACK OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENDSESSION && wParam) {
    NoteEndSignal((lParam & ENDSESSION_LOGOFF) != 0 ? kHangUp : kTerminate);
    Wake();
  }
  if (raiseMessage != 0 && message == raiseMessage) {
    ComeForward(window);
    return 0;
  }
  return CallWindowProcW(windowProcedure, window, message, wParam, lParam);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
      signal = kInterrupt;
      break;
    case CTRL_BREAK_EVENT:
      signal = kBreak;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
      signal = kHangUp;
      break;
    case CTRL_SHUTDOWN_EVENT:
      signal = kTerminate;
      break;
    default:
      return FALSE;
  }
  NoteEndSignal(signal);
  // Wakes the game's thread if it sleeps waiting for input.
  Wake();
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(kHoldMillis);
  return TRUE;
}

bool Missing(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// A GUI program gets no console of its own, so that a double-click opens none; started from
// one, it writes its lines (the error stop's, --help) there, unless they go elsewhere already.
bool UseParentConsole() {
  const bool noOutput = Missing(STD_OUTPUT_HANDLE);
  const bool noError = Missing(STD_ERROR_HANDLE);
  if (!(noOutput || noError) || !AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  if (noOutput) std::freopen("CONOUT$", "w", stdout);
  if (noError) std::freopen("CONOUT$", "w", stderr);
  return true;
}

// Before main, for whatever the program says first.
[[maybe_unused]] const bool attached = UseParentConsole();

}  // namespace

// Windows has no signals to end a program by; its console sends these events instead.
void CatchEndSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int EndSignalFd() {
  return -1;
}

void WatchSessionEnd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
  raiseMessage = RegisterWindowMessageA(kRaiseMessageName);
  windowProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      info.info.win.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnWindowMessage)));
}

// Windows has no SIGPIPE: a write to a pipe without a reader only fails.
void IgnoreLostReaders() {}

}  // namespace snirkel
