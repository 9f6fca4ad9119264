#include "tests/window/nested_compositor.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <thread>

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;
constexpr const char* kSocketName = "snirkel-test";
constexpr const char* kCursorTheme = "unseen";

// An Xcursor file of one image, at the size clients ask for unless told otherwise: a
// single transparent pixel. Every field is a 32-bit little-endian word.
bool WriteUnseenPointer(const std::string& path) {
  constexpr std::uint32_t kImage = 0xfffd0002;
  constexpr std::uint32_t kSize = 24;
  std::ofstream out(path, std::ios::binary);
  const auto put = [&](std::initializer_list<std::uint32_t> words) {
    for (const std::uint32_t word : words) {
      for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>(word >> shift));
    }
  };
  put({0x72756358, 16, 0x10000, 1});  // "Xcur", the header's bytes, version, table entries
  put({kImage, kSize, 28});           // the table: the image's type, size and offset
  put({36, kImage, kSize, 1});        // the image: its header's bytes, type, size, version
  put({1, 1, 0, 0, 0});               // 1x1, the hot spot, no delay
  put({0});                           // the pixel, ARGB
  return static_cast<bool>(out.flush());
}

// A bound socket may not listen yet; one that takes a connection does.
bool Listens(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool listens =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listens;
}

}  // namespace

NestedCompositor::NestedCompositor(const std::string& xDisplay, const std::string& runtimeFolder,
                                   const std::string& logPath, std::string& error, int width,
                                   int height)
    : runtimeFolder_(runtimeFolder) {
  std::error_code failed;
  const std::string cursors = runtimeFolder + "/icons/" + kCursorTheme + "/cursors";
  std::filesystem::create_directories(cursors, failed);
  if (failed || chmod(runtimeFolder.c_str(), 0700) != 0 ||
      !WriteUnseenPointer(cursors + "/left_ptr")) {
    error = "cannot fill the folder " + runtimeFolder;
    return;
  }
  compositor_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          "/usr/bin/weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
          "--no-config", "--idle-time=0", "--width=" + std::to_string(width),
          "--height=" + std::to_string(height), std::string("--socket=") + kSocketName},
      EnvironmentChanges{{"DISPLAY", xDisplay},
                         {"XDG_RUNTIME_DIR", runtimeFolder},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"WAYLAND_SOCKET", std::nullopt}},
      logPath);
  const auto end = std::chrono::steady_clock::now() + kStartTimeout;
  while (compositor_->Running() && std::chrono::steady_clock::now() < end) {
    if (Listens(runtimeFolder + "/" + kSocketName)) {
      socket_ = kSocketName;
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
  error = "weston did not start (see " + logPath + ")";
}

EnvironmentChanges NestedCompositor::ClientEnvironment() const {
  return {{"SDL_VIDEODRIVER", "wayland"},
          {"WAYLAND_DISPLAY", socket_},
          {"XDG_RUNTIME_DIR", runtimeFolder_},
          {"XCURSOR_PATH", runtimeFolder_ + "/icons"},
          {"XCURSOR_THEME", kCursorTheme},
          {"XCURSOR_SIZE", std::nullopt},
          {"DISPLAY", std::nullopt}};
}

}  // namespace snirkel::testing
