/*
 * Maps the Windows folder of drive C: to a host path under the root and makes it; when nothing
 * maps, it fails before making anything.
 */
#include <string_view>

#include "files/dos_path.h"
#include "files/drive.h"

namespace snirkel {

bool PrepareDrive(const std::string& root, std::string& error) {
  constexpr std::string_view kWindowsFolderDosPath = "C:\\Windows";
  const std::optional<std::string> windows = MapDosPath(kWindowsFolderDosPath, root);
  if (!windows) {
    error = "the folder for drive C: is not set";
    return false;
  }
  if (MakeFolders(*windows, error)) return true;
  error = "drive C: " + error;
  return false;
}

}  // namespace snirkel
