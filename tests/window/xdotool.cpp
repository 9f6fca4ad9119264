/*
 * Builds one command line and runs it as a child process, with the display passed through the
 * environment and output sent to the log. Run waits and turns the exit status into text, while
 * Start hands the running process to the caller.
 */
#include "tests/window/xdotool.h"

namespace snirkel::testing {

std::vector<std::string> Xdotool::Command(const std::vector<std::string>& args) const {
  std::vector<std::string> command = {"/usr/bin/xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

std::string Xdotool::Run(const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout) const {
  const std::optional<int> code =
      RunToEnd(Command(args), {{"DISPLAY", displayName_}}, logPath_, timeout);
  // An optional without a value never equals 0, so a call that gave no exit code goes on to the
  // "did not end" text.
  if (code == 0) return "";
  std::string call = "xdotool";
  for (const std::string& arg : args) call += " " + arg;
  return call + (code ? " exited " + std::to_string(*code) : std::string(" did not end")) +
         "; its log:\n" + ReadFile(logPath_);
}

std::unique_ptr<ChildProcess> Xdotool::Start(const std::vector<std::string>& args) const {
  return std::make_unique<ChildProcess>(Command(args),
                                        EnvironmentChanges{{"DISPLAY", displayName_}}, logPath_);
}

}  // namespace snirkel::testing
