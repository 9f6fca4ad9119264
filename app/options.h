#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace snirkel {

// What the command line asks for. Without arguments: play in the window, as always.
struct Options {
  enum class Action { kPlay, kHelp, kVersion };

  Action action = Action::kPlay;
  // Set by --fullscreen (true) or --window (false); else the window starts as last time.
  std::optional<bool> fullscreen;
  std::optional<int> scale;
  bool sound = true;
  std::string stateDir;
  std::string replay;
  bool headless = false;
  std::string picture;
  std::string animation;
  // Set by --replay-link: print the link of this replay file, and play nothing.
  std::string replayLink;
};

inline constexpr int kLargestScale = 16;

// The arguments after the program's name. False with a one-line reason for the user.
bool ParseOptions(std::span<const std::string_view> args, Options& options, std::string& error);

// The usage text, for --help on stdout and after a bad option on stderr.
std::string_view Usage();

}  // namespace snirkel
