#include "app/scratch_folder.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace snirkel {

ScratchFolder::ScratchFolder() {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::random_device entropy;
  // A name no other folder has: create_directory says whether it was free.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path = temp / ("snirkel-play-" + std::to_string(entropy()));
    std::error_code failure;
    if (std::filesystem::create_directory(path, failure)) {
      path_ = path.string();
      return;
    }
    if (failure) throw std::system_error(failure, "cannot make a folder in " + temp.string());
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists),
                          "no free folder name in " + temp.string());
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace snirkel
