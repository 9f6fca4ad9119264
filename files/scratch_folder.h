#pragma once

#include <filesystem>
#include <string>

namespace snirkel {

// A new folder, named `prefix` and a random number, under the system's temp folder, that
// only its owner may enter. Throws when none can be made.
std::filesystem::path MakeFreshFolder(const std::string& prefix);

// A fresh folder under the system's temp folder for one game's drive,
// removed again with what it holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace snirkel
