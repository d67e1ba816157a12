// The engine's life in child processes: portable mode, failed creation,
// menage and reactivation, the vendor set under a forced slot.
#include <gtest/gtest.h>

#include "HostRunner.h"

namespace {

qortest::HostResult RunGemm(const char* scenario, const char* threads, bool replay = false) {
  qortest::HostOptions o;
  o.env["OMP_NUM_THREADS"] = threads;
  if (replay) o.env["ReplayPurify"] = "1";
  return qortest::RunHost(scenario, {}, o);
}

TEST(GemmEngine, ReplayPurifyRunsThePortableLoops) {
  const auto r = RunGemm("gemm_portable_mode", "1", true);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The overwrite flag is followed by a non-zero int: it still overwrites.
  EXPECT_EQ(r.out, "right portable 0\n");
}

TEST(GemmEngine, FailedCreationFallsBackAndRetries) {
  for (const char* threads : {"1", "2"}) {
    const auto r = RunGemm("gemm_failed_creation", threads);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "right 0 right 1\n") << threads;
  }
}

TEST(GemmEngine, MenageThenProductsRebuildTheAreas) {
  for (const char* threads : {"1", "3"}) {
    const auto r = RunGemm("gemm_menage", threads);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "right 1 1 1\n") << threads;
  }
}

TEST(GemmEngine, SlotForcedAtCreationKeepsTheGeneralSet) {
  const auto r = RunGemm("gemm_forced_at_creation", "1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "right 1 0\n");
}

}  // namespace
