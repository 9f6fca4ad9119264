#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snirkel {

// Where the window was and how large, kept between runs in a small file beside drive C:.
struct WindowPlace {
  int scale = 1;
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// "scale=2\nx=100\ny=40\n": those three lines in that order and nothing else. Anything
// else, a missing line or a number out of range included, gives nullopt.
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);
std::string FormatWindowPlace(const WindowPlace& place);

// The file in `stateFolder`; nullopt when it is missing, unreadable or damaged.
std::optional<WindowPlace> LoadWindowPlace(const std::string& stateFolder);
// Replaces the file whole, so a crash never leaves half of it. False with a reason.
bool SaveWindowPlace(const std::string& stateFolder, const WindowPlace& place, std::string& error);

}  // namespace snirkel
