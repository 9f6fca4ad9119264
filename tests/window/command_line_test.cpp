// The command line answers without a display: help and version on stdout, a bad option
// with the usage on stderr and exit code 2.
#include <gtest/gtest.h>

#include <string>

#include "tests/window/window_fixture.h"
#include "version.h"

namespace snirkel::testing {
namespace {

using CommandLine = WindowTest;

TEST_F(CommandLine, AnswersWithoutADisplay) {
  const struct {
    std::string args;
    // Which stream the test keeps: the other goes nowhere.
    bool keepStdout;
    int exitCode;
    std::string firstLine;
  } kCases[] = {
      {"--help", true, 0, "usage: snirkel [OPTION]..."},
      {"--version", true, 0, std::string("snirkel ") + kVersion},
      {"--window --help", true, 0, "usage: snirkel [OPTION]..."},
      {"--help", false, 0, ""},
      {"--frobnicate", false, 2, "snirkel: unknown option '--frobnicate'"},
      {"--frobnicate", true, 2, ""},
      {"--scale 0", false, 2, "snirkel: --scale needs a whole number from 1 to 16, not '0'"},
      {"--headless", false, 2, "snirkel: --headless plays a replay: give --replay FILE"},
  };
  for (const auto& c : kCases) {
    const std::string drop = c.keepStdout ? " 2>/dev/null" : " 2>&1 >/dev/null";
    ASSERT_NO_FATAL_FAILURE(StartGame(
        {.command = {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.args + drop, SNIRKEL_BINARY},
         .awaitWindow = false}));
    EXPECT_EQ(game_->WaitExit(kPatience), c.exitCode) << c.args;
    const std::string said = ReadFile(GameLog());
    EXPECT_EQ(said.substr(0, said.find('\n')), c.firstLine) << c.args << "\n" << said;
    if (c.exitCode == 2 && !c.keepStdout) {
      EXPECT_NE(said.find("\nusage: snirkel"), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace snirkel::testing
