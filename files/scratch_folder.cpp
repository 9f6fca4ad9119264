#include "files/scratch_folder.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

namespace snirkel {

namespace {

// The system's temp folder; one the environment names wrongly is said by the variable's
// name, which the user set, rather than by the library call that found it.
std::filesystem::path TempFolder() {
  std::error_code failure;
  std::filesystem::path temp = std::filesystem::temp_directory_path(failure);
  if (!failure) return temp;
  std::string named = "the system's temp folder";
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      named = std::string(variable) + " (" + value + ")";
      break;
    }
  }
  const std::string why = failure == std::errc::not_a_directory             ? "not a folder"
                          : failure == std::errc::no_such_file_or_directory ? "no such folder"
                                                                            : failure.message();
  throw std::runtime_error(named + ": " + why);
}

}  // namespace

std::filesystem::path MakeFreshFolder(const std::string& prefix) {
  const std::filesystem::path temp = TempFolder();
  std::random_device entropy;
  std::mt19937_64 names(entropy());
  // A name taken by another is tried again with the next; a folder is made only new.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        temp / (prefix + "-" + std::to_string(names() % 1'000'000'000));
    std::error_code error;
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
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace snirkel
