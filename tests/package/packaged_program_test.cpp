// The program as the Debian package installs it, unpacked into a throwaway root: it starts
// from there with the system's libraries alone and shows the title, pixel for pixel.
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/window/window_fixture.h"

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

}  // namespace
}  // namespace snirkel::testing
