// The program as the Debian package installs it, unpacked into a throwaway root: it starts
// from there with the system's libraries alone, shows the title pixel for pixel, and is of
// the version the package was built as.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"
#include "tests/window/fixture/child_process.h"
#include "tests/window/fixture/window_fixture.h"
#include "version.h"

namespace snirkel::testing {
namespace {

class PackagedProgram : public WindowTest {
 protected:
  void SetUp() override {
    launch_.command = {SNIRKEL_PACKAGED_BINARY};
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
  }
};

TEST_F(PackagedProgram, OpensOnTheTitleAndClosesWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(Golden("title")));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

TEST(PackagedVersion, IsTheBuildsVersion) {
  TempDir temp;
  const std::string output = temp.File("version.log");
  EXPECT_EQ(RunToEnd({SNIRKEL_PACKAGED_BINARY, "--version"}, {}, output, std::chrono::seconds(10)),
            0);
  EXPECT_EQ(ReadFile(output), std::string("snirkel ") + kVersion + "\n");
}

}  // namespace
}  // namespace snirkel::testing
