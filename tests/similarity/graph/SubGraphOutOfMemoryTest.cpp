// The sub-graph search and the slab-graph reader with the heap used up but
// for a room that grows step by step: every step gives the whole result or
// the library's out-of-memory error, never a shorter result, a null or the
// standard library's exception; a search run step by step goes on after the
// error with nothing lost.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AddressLimit.h"
#include "HostRunner.h"

namespace {

struct Mode {
  const char* name;
  const char* failed;  // the outcome of a step that ran out of memory
};

class SubGraphOutOfMemory : public testing::TestWithParam<Mode> {};

TEST_P(SubGraphOutOfMemory, EveryStepGivesTheWholeResultOrTheLibrarysError) {
#ifdef QOR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  const Mode mode = GetParam();
  const std::string failed = std::string(mode.failed) + "\n";
  std::map<std::string, int> seen;
  int sameInARow = 0;
  // A room of 1040 bytes and more is one free block that serves any size;
  // steps of 64 bytes meet the allocations of the search one by one.
  for (size_t room = 0; room <= 256 * 1024 && sameInARow < 16; room = room ? room + 64 : 1040) {
    const auto r = qortest::RunHost("graph_under_limit", {mode.name, std::to_string(room)});
    ASSERT_EQ(r.signal, 0) << room << "\n" << r.err;
    ASSERT_EQ(r.exitCode, 0) << room << "\n" << r.out << r.err;
    const std::string outcome = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_TRUE(outcome == "same\n" || outcome == failed) << "room " << room << ": " << outcome;
    ++seen[outcome];
    sameInARow = outcome == "same\n" ? sameInARow + 1 : 0;
  }
  EXPECT_GT(seen[failed], 0);
  EXPECT_EQ(sameInARow, 16);
}

INSTANTIATE_TEST_SUITE_P(Calls, SubGraphOutOfMemory,
                         testing::Values(Mode{"seek", "oom"}, Mode{"steps", "resumed"}, Mode{"slab", "oom"}),
                         [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
