// The similarity search with the heap used up but for a room that grows step
// by step: every step gives the search's own report or the library's
// out-of-memory error, never the standard library's exception.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AddressLimit.h"
#include "HostRunner.h"

TEST(SearchOutOfMemory, EveryStepGivesTheReportOrTheLibrarysError) {
#ifdef QOR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  std::map<std::string, int> seen;
  int sameInARow = 0;
  // A room of 1040 bytes and more is one free block that serves any size.
  for (size_t room = 0; room <= 64 * 1024 && sameInARow < 16; room = room ? room + 16 : 1040) {
    const auto r = qortest::RunHost("similarity_under_limit", {std::to_string(room)});
    ASSERT_EQ(r.signal, 0) << room << "\n" << r.err;
    ASSERT_EQ(r.exitCode, 0) << room << "\n" << r.out << r.err;
    const std::string outcome = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_TRUE(outcome == "same\n" || outcome == "oom\n") << "room " << room << ": " << outcome;
    ++seen[outcome];
    sameInARow = outcome == "same\n" ? sameInARow + 1 : 0;
  }
  EXPECT_GT(seen["oom\n"], 0);
  EXPECT_EQ(sameInARow, 16);
}
