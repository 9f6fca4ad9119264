#include "host/desktop/window_state.h"

#include <charconv>

#include "files/host_file.h"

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
  if (text.substr(0, name.size()) != name || text.substr(name.size(), 1) != "=") {
    return std::nullopt;
  }
  text.remove_prefix(name.size() + 1);
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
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
  std::string text;
  if (ReadSmallFile(stateFolder + kFileName, kMaxFileBytes, text)) return std::nullopt;
  return ParseWindowPlace(text);
}

bool SaveWindowPlace(const std::string& stateFolder, const WindowPlace& place, std::string& error) {
  const std::string path = stateFolder + kFileName;
  if (const std::optional<FileFault> fault = ReplaceFile(path, FormatWindowPlace(place))) {
    error = path + ": " + FileFailureWords(*fault);
    return false;
  }
  return true;
}

}  // namespace snirkel
