#include "app/arguments.h"

namespace snirkel {

// The system hands the arguments over as the bytes the file system takes: UTF-8 here.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace snirkel
