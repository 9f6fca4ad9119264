#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace snirkel {

// The local time at `when`, in the host's time zone.
std::tm LocalTime(std::time_t when);

// "PREFIX2026-12-24-081503EXTENSION", with "-N" before the extension for N > 0: a name of
// the time it was made, numbered when that is taken.
std::string TimeName(std::string_view prefix, const std::tm& local, int number,
                     std::string_view extension);

// A new file at the first free one of pathOf(0), pathOf(1)... up to pathOf(last): one that
// is there is never written over. The file open for writing and its path in `path`; else
// nullptr and a reason in `error`, and `allTaken` when every name was taken.
std::FILE* CreateNumberedFile(const std::function<std::string(int number)>& pathOf, int last,
                              std::string& path, bool& allTaken, std::string& error);

}  // namespace snirkel
