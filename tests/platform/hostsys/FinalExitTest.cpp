// Final exits asked from inside exit handlers of the program itself.
#include <gtest/gtest.h>

#include "HostRunner.h"

TEST(FinalExit, FromTheProgramsOwnExitHandlerEndsWithItsCodeAndRunsNothingMore) {
  const auto r = qortest::RunHost("exit_from_program_handler");
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_EQ(r.out, "main done\nprogram handler\n");
}
