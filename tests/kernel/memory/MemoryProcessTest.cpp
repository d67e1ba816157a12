/*
 * Runs each memory scenario in a host process and passes when that exits with 0; the captured
 * output is shown only on failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostRunner.h"

TEST(MemoryProcess, DisableZULPoolSendsEverythingToTheCHeap) {
  qortest::HostOptions o;
  o.env["DisableZULPool"] = "1";
  // The refused allocation must come back as null under the sanitizer too.
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* v = std::getenv(name);
    // Keeps the caller's own options and appends to them; with the variable unset, the value is
    // just ":allocator_may_return_null=1".
    o.env[name] = std::string(v ? v : "") + ":allocator_may_return_null=1";
  }
  auto r = qortest::RunHost("memory_pools_disabled", {}, o);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(MemoryProcess, PrivateHeapGoesWithTheLastOutstandingBlock) {
  auto r = qortest::RunHost("memory_heap_destroyed_last");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}
