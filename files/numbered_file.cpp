#include "files/numbered_file.h"

#include "files/host_file.h"

namespace snirkel {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // The C library of every host here, Windows' included, has the thread-safe form.
  localtime_r(&when, &local);
  return local;
}

std::string TimeName(std::string_view prefix, const std::tm& local, int number,
                     std::string_view extension) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  // Appended piece by piece: mingw-w64's gcc warns falsely of an overlap in "-" + string.
  std::string name(prefix);
  name += stamp;
  if (number > 0) {
    name += '-';
    name += std::to_string(number);
  }
  name += extension;
  return name;
}

std::FILE* CreateNumberedFile(const std::function<std::string(int number)>& pathOf, int last,
                              std::string& path, bool& allTaken, std::string& error) {
  allTaken = false;
  for (int number = 0; number <= last; ++number) {
    path = pathOf(number);
    bool taken = false;
    std::FILE* file = CreateNewFile(path, taken, error);
    if (taken) continue;
    return file;
  }
  allTaken = true;
  return nullptr;
}

}  // namespace snirkel
