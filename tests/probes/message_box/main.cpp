// Prints the text of the message box of that title, for the tests under Wine, which find
// the box through the X server but cannot read what it says there; with --ok, then presses
// its OK, for a box that the X server cannot tell from a window of the same title. Exit
// code 1 when there is no such box.
// Usage: snirkel_message_box TITLE [--ok]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// A message box is a dialog whose text is its one static control that holds any.
BOOL CALLBACK TextOf(HWND child, LPARAM text) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  wchar_t line[1024] = {};
  if (std::wstring(name) == L"Static" && GetWindowTextW(child, line, 1024) > 0) {
    *reinterpret_cast<std::wstring*>(text) = line;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ok = argc == 3 && std::string(argv[2]) == "--ok";
  if (argc != 2 && !ok) {
    std::fprintf(stderr, "usage: snirkel_message_box TITLE [--ok]\n");
    return 2;
  }
  wchar_t title[256] = {};
  MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, title, 256);
  const HWND box = FindWindowW(L"#32770", title);
  if (box == nullptr) return 1;
  std::wstring text;
  EnumChildWindows(box, TextOf, reinterpret_cast<LPARAM>(&text));
  char utf8[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("%s\n", utf8);
  if (ok) PostMessageW(box, WM_COMMAND, IDOK, 0);
  return 0;
}
