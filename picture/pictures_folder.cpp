/*
 * Chooses the folder that screenshots go to. ScreenshotFolder tries XDG_PICTURES_DIR from the
 * environment, then the same key in user-dirs.dirs, then Pictures in the home folder, and takes
 * the first that exists as a folder. PicturesFolderFromUserDirs only parses text and looks at no
 * disk, so its answer still has to pass IsFolder.
 */
#include <sys/stat.h>

#include "files/host_file.h"
#include "picture/screenshot.h"

namespace snirkel {
namespace {

// A user-dirs file is a few hundred bytes; more is not one.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as one.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> Absolute(const char* value) {
  // A relative or empty value is treated as if the variable were not set.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// Empty when the file is missing, unreadable, not a file or too long to be one.
std::string ReadUserDirs(const std::string& path) {
  std::string text;
  // A true result means that the read failed, so whatever was read is dropped.
  if (ReadSmallFile(path, kMaxUserDirsBytes, text)) text.clear();
  return text;
}

}  // namespace

std::optional<std::string> PicturesFolderFromUserDirs(std::string_view text,
                                                      std::string_view home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  constexpr std::string_view kHome = "$HOME";
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end takes all that is left. Here end + 1 would wrap round to 0,
    // remove nothing and repeat the line for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    const std::size_t close = line.find('"');
    // Escapes and trailing words are left to the shell; such a line is not taken.
    if (close == std::string_view::npos || line.find('\\') < close ||
        line.find_first_not_of(" \t", close + 1) != std::string_view::npos) {
      // A later line that cannot be used also cancels an earlier good one, because only the last
      // line with the key counts.
      found.reset();
      continue;
    }
    std::string_view value = line.substr(0, close);
    std::string folder;
    // $HOME must be the whole value or be followed by a slash, so $HOME/Pics is taken and
    // $HOMEWORK is not. With /home/u as home the first becomes /home/u/Pics.
    if (value.substr(0, kHome.size()) == kHome &&
        (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      if (home.empty()) {
        found.reset();
        continue;
      }
      folder = std::string(home) + std::string(value.substr(kHome.size()));
    } else if (!value.empty() && value.front() == '/') {
      folder = std::string(value);
    } else {
      found.reset();
      continue;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Both sides lose their trailing slashes, so that $HOME/ is still recognised as the home
    // folder.
    std::string homeFolder(home);
    while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
    // The last line wins, as when the shell reads the file.
    if (folder == homeFolder) {
      // In user-dirs.dirs, pointing a folder at the home folder means there is none, so this gives
      // no answer.
      found.reset();
    } else {
      found = folder;
    }
  }
  return found;
}

std::string ScreenshotFolder(const EnvironmentLookup& environment, const std::string& stateFolder) {
  if (const auto named = Absolute(environment("XDG_PICTURES_DIR")); named && IsFolder(*named)) {
    return *named;
  }
  const std::optional<std::string> home = Absolute(environment("HOME"));
  std::optional<std::string> config = Absolute(environment("XDG_CONFIG_HOME"));
  // This is the default place for settings when XDG_CONFIG_HOME gives no absolute path. With
  // neither variable usable, the file is not looked for.
  if (!config && home) config = *home + "/.config";
  if (config) {
    const std::string text = ReadUserDirs(*config + "/user-dirs.dirs");
    // Without a home, lines that use $HOME are refused, but absolute paths still work.
    const auto folder = PicturesFolderFromUserDirs(text, home ? *home : std::string());
    if (folder && IsFolder(*folder)) return *folder;
  }
  if (home && IsFolder(*home + "/Pictures")) return *home + "/Pictures";
  // The last resort is returned without a check that it exists.
  return stateFolder;
}

}  // namespace snirkel
