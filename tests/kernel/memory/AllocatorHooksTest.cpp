// The allocators' calls into the debug hooks, the call-count relay and the
// test-support object, each seen from a caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "QORMathematics/QORZULThreadLocal.h"
#include "QORMathematics/QORZULemory.h"
#include "instrumentation/debug/QORZULDebugHooksState.h"
#include "kernel/memory/QORZULNewInternal.h"

namespace {

int Count(void (*hook)()) { return qor::hooks::ThreadCount(reinterpret_cast<const void*>(hook)); }
int NewCount() { return qor::hooks::ThreadCount(reinterpret_cast<const void*>(&qorcxnew)); }

// A huge request must come back null from the C heap under a sanitizer too.
qortest::HostOptions MayReturnNull(std::map<std::string, std::string> env) {
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* v = std::getenv(name);
    env[name] = std::string(v ? v : "") + (v && *v ? ":" : "") + "allocator_may_return_null=1";
  }
  qortest::HostOptions o;
  o.env = env;
  return o;
}

}  // namespace

// A class that refuses every cell: qorzulnew answers null and fires qorcxnew.
TEST(AllocatorHooks, RefusedPooledBookingFiresTheNullHook) {
  QORZULNewMetaBloc refusing;
  std::memset(static_cast<void*>(&refusing), 0, sizeof refusing);
  refusing._Kind = 65535;
  refusing._Pool = qorzulPoolTEMP;
  refusing._Slots = 1;
  const int before = NewCount();
  EXPECT_EQ(qorzulnew(&refusing, 16), nullptr);
  EXPECT_EQ(NewCount(), before + 1);
  qor::memory::FiniClass(refusing);  // the counters its birth made
}

// A thread-local class asked for another size: qorcxbadnew, then a raw block.
TEST(AllocatorHooks, WrongSizeOfAThreadLocalClassFiresTheBadSizeHook) {
  QORZULNewMetaBloc* cls = qorzulinitThreadLocal(8, 8, "WiringThreadLocal", qorzulPoolTEMP);
  ASSERT_NE(cls, nullptr);
  const int before = Count(&qorcxbadnew);
  void* p = qorzulnew(cls, 24);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Count(&qorcxbadnew), before + 1);
  QORZULemClear(p, 'm');
}

TEST(AllocatorHooks, CallCountModeRelaysBookingsAndAFailedOneFiresTheNullHook) {
  const auto r = qortest::RunHost("wiring_pools_disabled_bookings", {}, MayReturnNull({{"ZULAllocCallCount", "1"}}));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("relayed 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("failed booking: hook 1, raised 1\n"), std::string::npos) << r.out;

  // Pools disabled without call counting: nothing goes through the relay.
  const auto plain = qortest::RunHost("wiring_pools_disabled_bookings", {}, MayReturnNull({{"DisableZULPool", "1"}}));
  EXPECT_NE(plain.out.find("relayed 0\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("failed booking: hook 1, raised 1\n"), std::string::npos) << plain.out;
}

TEST(AllocatorHooks, ModeBitsTellTheTestSupportObjectOfEveryBlockCellAndOfTheEnd) {
  struct Case {
    const char* memory;
    const char* expected;
  } cases[] = {
      {"mode=1,strategy=13,endnotice",
       "memory companion bound\nlognew WiringNoticed\nlognew WiringNoticed\nlogdel WiringNoticed\n"
       "logdel WiringNoticed\nSetStatusMode 5\nend 5\n"},
      // No mode bits, no end notice: the companion is bound but never told.
      {"strategy=13", "memory companion bound\nend 5\n"},
      // Page pools are never told of their cells.
      {"mode=1,endnotice", "memory companion bound\nSetStatusMode 5\nend 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    qortest::HostOptions o;
    o.env = {{"QORCX_MEMORY", c.memory}, {"QORDevelopmentStage", "1"}, {"QORTEST_CELLS", "WiringNoticed"}};
    const auto r = qortest::RunHost("wiring_test_support_notices", {}, o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}
