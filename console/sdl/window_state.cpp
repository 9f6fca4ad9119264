/*
 * Keeps the window's scale and position between runs in a small text file of three name=value
 * lines. Loading reads the file into a fixed buffer and hands it to a strict parser, so a missing,
 * oversized, damaged or out-of-range file gives no place at all instead of a partly filled one.
 * Saving formats the place, writes it to a second file beside the real one and renames that over
 * it, so a failed save leaves the earlier place readable.
 */
#include "console/sdl/window_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace snirkel {
namespace {

constexpr const char* kFileName = "/window.conf";
// Far larger than any file this program writes, small enough to read in one go.
constexpr std::size_t kMaxFileBytes = 128;
constexpr int kMaxScale = 16;
// Beyond any desktop, but far from overflowing a window's size or position.
constexpr int kMaxCoordinate = 100'000;

// Takes "name=<integer>\n" off the front of `text`.
std::optional<int> TakeLine(std::string_view& text, std::string_view name, int low, int high) {
  // On failure `text` may already be partly consumed, so a caller must give up rather than try
  // another name.
  if (text.substr(0, name.size()) != name || text.substr(name.size(), 1) != "=") {
    return std::nullopt;
  }
  text.remove_prefix(name.size() + 1);
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  // Seven characters are enough for the longest value in range, -100000, and keep `value` far from
  // overflowing.
  const std::string_view digits = text.substr(0, end);
  // from_chars takes no '+', no blanks, no leading zeros beyond "0" itself: kept strict.
  if (digits.empty() || digits.size() > 7 ||
      (digits.size() > 1 && (digits[0] == '0' || (digits[0] == '-' && digits[1] == '0')))) {
    return std::nullopt;
  }
  int value = 0;
  const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  text.remove_prefix(end + 1);
  return value;
}

}  // namespace

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
  const std::optional<int> scale = TakeLine(text, "scale", 1, kMaxScale);
  if (!scale) return std::nullopt;
  const std::optional<int> x = TakeLine(text, "x", -kMaxCoordinate, kMaxCoordinate);
  if (!x) return std::nullopt;
  const std::optional<int> y = TakeLine(text, "y", -kMaxCoordinate, kMaxCoordinate);
  if (!y || !text.empty()) return std::nullopt;
  return WindowPlace{*scale, *x, *y};
}

std::string FormatWindowPlace(const WindowPlace& place) {
  return "scale=" + std::to_string(place.scale) + "\nx=" + std::to_string(place.x) +
         "\ny=" + std::to_string(place.y) + "\n";
}

std::optional<WindowPlace> LoadWindowPlace(const std::string& stateFolder) {
  const std::string path = stateFolder + kFileName;
  // O_NOFOLLOW refuses a symbolic link in the file's place, and O_NONBLOCK keeps a FIFO there from
  // making the open wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // One byte over the limit, so a 129th byte read tells a file that is too long from one of
  // exactly 128.
  std::array<char, kMaxFileBytes + 1> buffer;
  std::size_t size = 0;
  ssize_t got = 0;
  while (size < buffer.size() &&
         (got = ::read(fd, buffer.data() + size, buffer.size() - size)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (got < 0 || size > kMaxFileBytes) return std::nullopt;
  return ParseWindowPlace(std::string_view(buffer.data(), size));
}

bool SaveWindowPlace(const std::string& stateFolder, const WindowPlace& place, std::string& error) {
  const std::string path = stateFolder + kFileName;
  const std::string temporary = path + ".new";
  const std::string text = FormatWindowPlace(place);
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = temporary + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  int failure = 0;
  while (written < text.size() && failure == 0) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero sets no errno, so ENOSPC stands in for it and ends the loop.
    if (n <= 0) failure = n < 0 ? errno : ENOSPC;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so the rename waits for its result.
  if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    error = path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace snirkel
