/*
 * Turns the screen into PNG bytes and writes them to a new file named by the local time. The
 * encoding comes before a name is taken, so a failed one leaves no empty file behind. Once the
 * file is made, a failed write or close removes it again.
 */
#include "picture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/host_file.h"
#include "files/numbered_file.h"
#include "picture/indexed_png.h"

namespace snirkel {
namespace {

// Enough for a burst of F12 presses within one second.
constexpr int kMaxNumber = 999;

}  // namespace

std::string ScreenshotName(const std::tm& local, int number) {
  return TimeName("snirkel-", local, number, ".png");
}

std::optional<std::string> SaveScreenshot(const Screen& screen, const std::string& folder,
                                          std::time_t when, std::string& error) {
  std::string png;
  if (!EncodeScreenPng(screen, png, error)) return std::nullopt;
  const std::tm local = LocalTime(when);
  std::string path;
  bool allTaken = false;
  std::FILE* out =
      CreateNumberedFile([&](int number) { return folder + "/" + ScreenshotName(local, number); },
                         kMaxNumber, path, allTaken, error);
  if (out == nullptr) {
    if (allTaken) error = "every name for " + ScreenshotName(local, 0) + " is taken in " + folder;
    return std::nullopt;
  }
  // fwrite may only fill a buffer, so a full disk can first show in the flush or the close.
  const bool written =
      std::fwrite(png.data(), 1, png.size(), out) == png.size() && std::fflush(out) == 0;
  // Read before fclose, which may set errno itself and hide why the write failed.
  const int writeError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    RemoveFile(path);
    error = path + ": " + std::strerror(written ? errno : writeError);
    return std::nullopt;
  }
  return path;
}

}  // namespace snirkel
