#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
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
      // the memory companion reads the variable: unknown words change nothing
      {{{"QORCX_MEMORY", "x"}}, "flags=0x108800 strategy=44 pool=h raw=m chunk=8388608 unofficial=0\n"},
      // guard words go with the page strategy; mode 2 becomes 3 in the development stage
      {{{"QORCX_MEMORY", "mode=2,guard"}}, "flags=0x108802 strategy=44 pool=h raw=m chunk=8388608 unofficial=0\n"},
      {{{"QORCX_MEMORY", "mode=2"}, {"QORDevelopmentStage", "1"}},
       "flags=0x10880b strategy=44 pool=h raw=m chunk=8388608 unofficial=1\n"},
      {{{"QORCX_MEMORY", "strategy=23,guard"}}, "flags=0x108810 strategy=23 pool=h raw=m chunk=8388608 unofficial=0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SessionIn(c.env), c.expected);
}

TEST(MemorySession, StaticServices) {
  EXPECT_EQ(QORPEVMEM::GetPool_Default_Strategy(), 44);
  EXPECT_EQ(QORPEVMEM::IsExecutedUnderPurify(), 0);
  // No "QORCX_MEMORY" in the test program: no pool log.
  EXPECT_EQ(QORPEVMEM::GetAvailableLog(QORZULEventGarbage_EndOfProcess), nullptr);
}

// The end-of-process log is the name itself, truncated once; other events
// use the name with ".txt". A log that cannot be opened gives null.
TEST(MemorySession, PoolLogFiles) {
  std::string dir = qortest::MakeTempDir("poollog");
  std::string name = dir + "/outQORCX_MEMORY";
  {
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("old content", f);
    std::fclose(f);
  }
  auto r = qortest::RunHost("pool_log", {name, "1"});
  EXPECT_EQ(r.out, name + "\n" + name + "\n") << r.err;
  EXPECT_EQ(qortest::ReadFile(name), "");

  r = qortest::RunHost("pool_log", {name, "2"});
  EXPECT_EQ(r.out, name + ".txt\n" + name + ".txt\n") << r.err;
  EXPECT_EQ(access((name + ".txt").c_str(), F_OK), 0);

  // A link planted at the log's place is not followed.
  std::string link = dir + "/linkQORCX_MEMORY";
  ASSERT_EQ(symlink(name.c_str(), link.c_str()), 0);
  {
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
  }
  r = qortest::RunHost("pool_log", {link, "1"});
  EXPECT_EQ(r.out, "(null)\n(null)\n") << r.err;
  EXPECT_EQ(qortest::ReadFile(name), "keep");

  std::string missing = dir + "/no/such/dir/log";
  for (const char* event : {"1", "2"}) {
    r = qortest::RunHost("pool_log", {missing, event});
    EXPECT_EQ(r.out, "(null)\n(null)\n") << event << r.err;
  }
}
