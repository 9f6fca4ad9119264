/*
 * Names a screenshot by local time to the second; number 0 adds nothing, while 2 puts "-2" before
 * ".png".
 */
#include <cstdio>
#include <string>

#include "console/sdl/screenshot.h"

namespace snirkel {

std::string ScreenshotName(const std::tm& local, int number) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string name = std::string("snirkel-") + stamp;
  if (number > 0) name += "-" + std::to_string(number);
  return name + ".png";
}

}  // namespace snirkel
