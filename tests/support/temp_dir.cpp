/*
 * Ties a scratch folder's lifetime to one object.
 */
#include "tests/support/temp_dir.h"

#include <system_error>

#include "files/scratch_folder.h"

namespace snirkel::testing {

TempDir::TempDir() : path_(MakeFreshFolder("snirkel-test")) {}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing, which would terminate the program
  // here.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace snirkel::testing
