// The pools' statistics come from the debug-services object.
#include <gtest/gtest.h>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

TEST(PoolStats, ZerosWithoutTheDebugCompanionItsFiguresWithIt) {
  auto r = qortest::RunHost("wiring_pool_stats");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "stats 0 0 0 0 0\nstats 0 0 0 0 0\nstats 0 0 0 0 0\nprinted\n");

  // The second run differs from the first only in its environment: with these two variables set,
  // each stats line changes from five zeros to 3 0 4096 0 0.5, and two companion lines appear
  // before "printed".
  qortest::HostOptions o;
  o.env = {{"QORDevelopmentStage", "TRUE"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}};
  r = qortest::RunHost("wiring_pool_stats", {}, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "stats 3 0 4096 0 0.5\nstats 3 0 4096 0 0.5\nstats 3 0 4096 0 0.5\n"
            "companion PrintStats\ncompanion PrintStats\nprinted\n");
}
