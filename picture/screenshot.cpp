#include "picture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/host_file.h"
#include "picture/indexed_png.h"

namespace snirkel {
namespace {

// Enough for a burst of F12 presses within one second.
constexpr int kMaxNumber = 999;

}  // namespace

std::string ScreenshotName(const std::tm& local, int number) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string name = std::string("snirkel-") + stamp;
  if (number > 0) name += "-" + std::to_string(number);
  return name + ".png";
}

std::optional<std::string> SaveScreenshot(const Screen& screen, const std::string& folder,
                                          std::time_t when, std::string& error) {
  std::string png;
  if (!EncodeScreenPng(screen, png, error)) return std::nullopt;
  std::tm local{};
  localtime_r(&when, &local);
  std::string path;
  std::FILE* out = nullptr;
  for (int number = 0; number <= kMaxNumber && out == nullptr; ++number) {
    path = folder + "/" + ScreenshotName(local, number);
    bool taken = false;
    out = CreateNewFile(path, taken, error);
    if (out == nullptr && !taken) return std::nullopt;
  }
  if (out == nullptr) {
    error = "every name for " + ScreenshotName(local, 0) + " is taken in " + folder;
    return std::nullopt;
  }
  const bool written =
      std::fwrite(png.data(), 1, png.size(), out) == png.size() && std::fflush(out) == 0;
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
