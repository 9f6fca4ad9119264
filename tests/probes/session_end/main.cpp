// Tells Snirkel's window that the desktop session ends, as Windows does at log-off
// ("logoff") or shut-down (no argument); for the tests under Wine, where no session ends.
#include <windows.h>

#include <string_view>

int main(int argc, char** argv) {
  const bool logOff = argc > 1 && std::string_view(argv[1]) == "logoff";
  const HWND window = FindWindowW(nullptr, L"Snirkel");
  if (window == nullptr) return 2;
  const LPARAM reason = logOff ? ENDSESSION_LOGOFF : 0;
  if (SendMessageW(window, WM_QUERYENDSESSION, 0, reason) == FALSE) return 3;
  SendMessageW(window, WM_ENDSESSION, TRUE, reason);
  return 0;
}
