#include "app/exit.h"

#include <windows.h>

#include <cstdio>

#include "files/win32/win32_failure.h"

namespace snirkel {
namespace {

// Started from Explorer, a GUI program has no standard error at all; from a console, or
// with its output sent to a file or a pipe, it has one that someone reads.
bool HasStderr() {
  const HANDLE stderrHandle = GetStdHandle(STD_ERROR_HANDLE);
  return stderrHandle != nullptr && stderrHandle != INVALID_HANDLE_VALUE &&
         GetFileType(stderrHandle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

int Fail(const std::string& line) {
  FailOnStderr(line);
  if (!HasStderr()) {
    MessageBoxW(nullptr, WideFromUtf8(line).c_str(), L"Snirkel",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
  return 1;
}

void Warn(const std::string& line) {
  FailOnStderr(line);
  if (!HasStderr()) {
    MessageBoxW(nullptr, WideFromUtf8(line).c_str(), L"Snirkel",
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
  }
}

int FailOnStderr(const std::string& line) {
  std::fprintf(stderr, "snirkel: %s\n", line.c_str());
  return 1;
}

}  // namespace snirkel
