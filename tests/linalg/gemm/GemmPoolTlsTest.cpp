// The pool beside a large static TLS segment (a program linked with OpenBLAS):
// every thread, the manager included, starts.
#include <gtest/gtest.h>

#include <thread>

#include "HostRunner.h"

TEST(GemmPool, StartsAllThreadsBesideALargeStaticTls) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
  qortest::HostOptions options;
  options.env["OMP_NUM_THREADS"] = "2";
  const auto r = qortest::RunProgram(qortest::BinDir() + "/qor_shared_pool_tls", {"qor_shared_pool_tls"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "threads 2 tls 1\n") << r.err;
}
