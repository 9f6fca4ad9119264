/*
 * Finds another running copy by walking the top-level windows, then restores and raises the first
 * match. A match needs a visible window of another process with both the game's title and its
 * program name.
 */
#include "app/running_copy.h"

#include <windows.h>

#include <cwctype>
#include <string>

namespace snirkel {
namespace {

// The titles the game's window has, playing or paused.
bool IsGameTitle(HWND window) {
  // Longer titles are cut to 31 characters, which still match neither name.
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
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole name.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  return name == L"snirkel.exe" || name == L"snirkel.com";
}

// TRUE carries the walk on to the next window; FALSE ends it with the handle stored through
// `found`.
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

bool BringRunningCopyForward() {
  HWND window = nullptr;
  EnumWindows(LookAt, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) return false;
  // A minimized window would stay minimized when made the foreground one, so it is restored first.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  return SetForegroundWindow(window) != 0;
}

}  // namespace snirkel
