#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORPEVMEM.h"

namespace {

std::string SessionIn(std::map<std::string, std::string> env) {
  qortest::HostOptions o;
  o.env = std::move(env);
  auto r = qortest::RunHost("memory_session", {}, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

}  // namespace

// Start-up fills the session from the environment once, at load.
TEST(MemorySession, StartUpFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      // header mode and bad-size exit always; statistics only in the development stage
      {{}, "flags=0x100800 strategy=44 pool=h raw=m chunk=8388608 unofficial=0\n"},
      {{{"QORDevelopmentStage", "TRUE"}}, "flags=0x100808 strategy=44 pool=h raw=m chunk=8388608 unofficial=1\n"},
      {{{"DisableZULPool", ""}}, "flags=0x110800 strategy=44 pool=h raw=m chunk=8388608 unofficial=0\n"},
      // call counting disables the pools too
      {{{"ZULAllocCallCount", "1"}}, "flags=0x130800 strategy=44 pool=h raw=m chunk=8388608 unofficial=0\n"},
      // the companion library is missing: only the variable's flag
      {{{"QORCX_MEMORY", "x"}}, "flags=0x108800 strategy=44 pool=h raw=m chunk=8388608 unofficial=0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SessionIn(c.env), c.expected);
}

TEST(MemorySession, StaticServices) {
  EXPECT_EQ(QORPEVMEM::GetPool_Default_Strategy(), 44);
  EXPECT_EQ(QORPEVMEM::IsExecutedUnderPurify(), 0);
  // No "QORCX_MEMORY" in the test program: no pool log.
  EXPECT_EQ(QORPEVMEM::GetAvailableLog(QORZULEventGarbage_EndOfProcess), nullptr);
}
