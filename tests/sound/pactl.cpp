/*
 * Runs pactl to its end, hands back what it printed, and adds the call to a log.
 */
#include "tests/sound/pactl.h"

#include <filesystem>
#include <fstream>

namespace snirkel::testing {

std::optional<std::string> Pactl::Run(const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) const {
  std::vector<std::string> argv = {"/usr/bin/pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string out = logPath_ + ".last";
  std::error_code ignored;
  // Removed first, so that an earlier call's output cannot be read as this one's.
  std::filesystem::remove(out, ignored);
  const std::optional<int> code = RunToEnd(argv, environment_, out, timeout);
  const std::string said = ReadFile(out);
  // Every call is kept, for a failing test's reader.
  std::ofstream log(logPath_, std::ios::app);
  for (const std::string& a : argv) log << a << " ";
  log << "-> " << (code ? std::to_string(*code) : "timed out") << "\n" << said;
  // An empty code, from a timeout, differs from 0 too, so both failures return nothing.
  if (code != 0) return std::nullopt;
  return said;
}

}  // namespace snirkel::testing
