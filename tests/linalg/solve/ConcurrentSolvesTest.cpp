#include <gtest/gtest.h>

#include "HostRunner.h"

// Solves of order above 80 from several threads at once, on a pool of
// several threads: each gives the bits of a solve made alone.
TEST(ConcurrentSolves, EveryThreadGetsTheBitsOfASolveMadeAlone) {
  for (const char* threads : {"2", "4"}) {
    qortest::HostOptions o;
    o.env["OMP_NUM_THREADS"] = threads;
    const auto r = qortest::RunHost("linalg_concurrent_solves", {"4", "15"}, o);
    EXPECT_EQ(r.signal, 0) << threads << r.err;
    EXPECT_EQ(r.exitCode, 0) << threads << r.out << r.err;
    EXPECT_EQ(r.out, "wrong 0 failed 0\n") << threads;
  }
}
