#include "host/desktop/running_copy.h"

#include <windows.h>

#include <cwctype>
#include <string>

#include "host/desktop/signals.h"

namespace snirkel {
namespace {

// The titles the game's window has, playing or paused.
bool IsGameTitle(HWND window) {
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  const std::wstring text = title;
  return text == L"Snirkel" || text == L"Snirkel - paused";
}

// Whether the process is snirkel.exe or snirkel.com, by its file's name.
bool IsSnirkel(DWORD process) {
  const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return false;
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const bool named = QueryFullProcessImageNameW(handle, 0, path, &size) != 0;
  CloseHandle(handle);
  if (!named) return false;
  std::wstring name(path, size);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  return name == L"snirkel.exe" || name == L"snirkel.com";
}

BOOL CALLBACK LookAt(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() || !IsWindowVisible(window) || !IsGameTitle(window) ||
      !IsSnirkel(process)) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

// Started by the player, this process may take the foreground; it hands that right to the
// running copy, which comes forward itself (or flashes where Windows refuses even so).
bool BringRunningCopyForward() {
  HWND window = nullptr;
  EnumWindows(LookAt, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  const UINT message = RegisterWindowMessageA(kRaiseMessageName);
  DWORD_PTR answer = 0;
  // It answers at its next look at its messages, which even a paused game takes at once.
  return message != 0 &&
         SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
}

}  // namespace snirkel
