/*
 * Makes randomly named folders under the system's temp folder and ties the life of one to a
 * ScratchFolder object, whose destructor deletes the whole tree.
 */
#include "app/scratch_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace snirkel {

std::filesystem::path MakeFreshFolder(const std::string& prefix) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::random_device entropy;
  std::mt19937_64 names(entropy());
  // A name taken by another is tried again with the next; a folder is made only new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        temp / (prefix + "-" + std::to_string(names() % 1'000'000'000));
    std::error_code error;
    // False with no error set means a folder of that name already exists, so the loop draws
    // another number; a real error throws at once.
    if (std::filesystem::create_directory(folder, error)) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      return folder;
    }
    if (error) throw std::system_error(error, "cannot make a folder in " + temp.string());
  }
  throw std::runtime_error("no free folder name in " + temp.string());
}

ScratchFolder::ScratchFolder() : path_(MakeFreshFolder("snirkel-play").string()) {}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace snirkel
