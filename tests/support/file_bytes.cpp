/*
 * Copies a file through a string stream, in binary mode so that no byte is translated.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <sstream>

namespace snirkel::testing {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace snirkel::testing
