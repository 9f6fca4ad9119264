/*
 * Prints one prefixed line to stderr; Fail and Warn share FailOnStderr, and Warn drops its 1.
 */
#include "app/exit.h"

#include <cstdio>

namespace snirkel {

int Fail(const std::string& line) {
  return FailOnStderr(line);
}

int FailOnStderr(const std::string& line) {
  std::fprintf(stderr, "snirkel: %s\n", line.c_str());
  return 1;
}

void Warn(const std::string& line) {
  FailOnStderr(line);
}

}  // namespace snirkel
