/*
 * Turns the argument list into an Options, or into a one-line reason for refusing it. ParseOptions
 * goes through the arguments once, splitting off and storing each value, and only then checks
 * which options go together, so their order does not matter for that. ParseScale checks the one
 * number, and Quoted shortens what the user typed for a message. Options is filled along the way,
 * so after a false it may hold part of the command line.
 */
#include "app/options.h"

#include <charconv>

namespace snirkel {
namespace {

// The range 1 to 16 is spelled out here and again in ParseOptions' message; both must follow
// kLargestScale when it changes.
constexpr std::string_view kUsage =
    "usage: snirkel [OPTION]...\n"
    "   or: snirkel REPLAY\n"
    "Steer a snake through eight levels of walls, as on an early PC.\n"
    "\n"
    "  --fullscreen      start in borderless fullscreen\n"
    "  --window          start in a window\n"
    "  --scale N         show the screen N times its size (1 to 16)\n"
    "  --nosound         play silent\n"
    "  --state-dir DIR   keep drive C:, the replays and the window's place in DIR\n"
    "  --replay FILE     watch a recorded game again (Escape stops it); FILE may also\n"
    "                    be a replay link, or its part from #replay=\n"
    "  --headless        with --replay: play it without a window, as fast as it can,\n"
    "                    and print how it ended\n"
    "  --picture FILE    with --headless: save the last screen as a PNG file\n"
    "  --animation FILE  with --headless: save the game as an animated GIF file, at\n"
    "                    --scale times 640x480; either FILE may be /dev/stdout, and\n"
    "                    the result line then goes to stderr\n"
    "  --replay-link FILE\n"
    "                    print the part of a link that holds this replay\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n";

// The number must fill the whole text: for "2x" from_chars stops at the x, before end, and the
// text is refused. So are a leading space or plus sign, a number too large for int, and 0 or 17.
bool ParseScale(std::string_view text, int& scale) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, scale);
  return failure == std::errc{} && stop == end && scale >= 1 && scale <= kLargestScale;
}

// Quoted for a one-line message; a long one (a whole link pasted) is cut, not echoed.
std::string Quoted(std::string_view text) {
  // Counted in bytes: 40 are shown whole, while 41 become the first 37 and three dots, 40 again.
  constexpr std::size_t kLongest = 40;
  if (text.size() <= kLongest) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, kLongest - 3)) + "...'";
}

}  // namespace

std::string_view Usage() {
  return kUsage;
}

bool ParseOptions(std::span<const std::string_view> args, Options& options, std::string& error) {
  // A file manager opens a replay, or one is dropped onto the program, by its bare path.
  if (args.size() == 1 && !args[0].empty() && !args[0].starts_with("-")) {
    options.replay = args[0];
    return true;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    // A replay or a link beside options: what it wants is --replay.
    if (!name.empty() && !name.starts_with("-")) {
      error = Quoted(name) + " is no option: give a replay beside options as --replay FILE";
      return false;
    }
    // "--scale=2" as well as "--scale 2".
    std::optional<std::string_view> attached;
    // Cuts at the first equals sign, so --state-dir=a=b gives the value a=b.
    if (const std::size_t equals = name.find('=');
        name.starts_with("--") && equals != std::string_view::npos) {
      attached = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const bool takesValue = name == "--scale" || name == "--state-dir" || name == "--replay" ||
                            name == "--picture" || name == "--animation" || name == "--replay-link";
    if (attached && !takesValue) {
      error = "option " + Quoted(name) + " takes no value";
      return false;
    }
    std::string_view value;
    if (takesValue) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < args.size()) {
        // Steps over the value so that the loop does not read it as an option; it is taken even
        // when it begins with a dash.
        value = args[++i];
      } else {
        error = "option " + Quoted(name) + " needs a value";
        return false;
      }
      // An empty string in Options means the option was not given, so --replay= would otherwise
      // pass unnoticed and start a game.
      if (value.empty()) {
        error = "option " + Quoted(name) + " needs a value";
        return false;
      }
    }
    if (name == "--help") {
      // The loop goes on, so a bad option after --help is still refused, and of --help and
      // --version the later one counts.
      options.action = Options::Action::kHelp;
    } else if (name == "--version") {
      options.action = Options::Action::kVersion;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--window") {
      options.fullscreen = false;
    } else if (name == "--nosound") {
      options.sound = false;
    } else if (name == "--headless") {
      options.headless = true;
    } else if (name == "--scale") {
      int scale = 0;
      if (!ParseScale(value, scale)) {
        error = "--scale needs a whole number from 1 to 16, not " + Quoted(value);
        return false;
      }
      options.scale = scale;
    } else if (name == "--state-dir") {
      options.stateDir = value;
    } else if (name == "--replay") {
      options.replay = value;
    } else if (name == "--picture") {
      options.picture = value;
    } else if (name == "--animation") {
      options.animation = value;
    } else if (name == "--replay-link") {
      options.replayLink = value;
    } else {
      error = "unknown option " + Quoted(args[i]);
      return false;
    }
  }
  // Help and version skip the checks on combinations: --headless --help shows the help.
  if (options.action != Options::Action::kPlay) return true;
  if (options.headless && options.replay.empty()) {
    error = "--headless plays a replay: give --replay FILE";
    return false;
  }
  if (!options.picture.empty() && !options.headless) {
    error = "--picture saves the last screen of --headless";
    return false;
  }
  if (!options.animation.empty() && !options.headless) {
    error = "--animation saves the game of --headless";
    return false;
  }
  // With the checks above, this also keeps --replay-link from going with --headless, --picture or
  // --animation, as those need --replay.
  if (!options.replayLink.empty() && !options.replay.empty()) {
    error = "--replay-link prints a link and plays nothing: leave out --replay";
    return false;
  }
  return true;
}

}  // namespace snirkel
