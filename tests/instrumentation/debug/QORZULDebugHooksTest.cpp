/*
 * Calls the debug hooks and reads back the traces they leave: a count per thread for a hook's
 * address, counts for the whole process, the last hook recorded and the catch state of the thread.
 * Cases that check absolute thread counts run in a new thread, while process-wide values are
 * compared with a reading taken just before. Global switches that steer the hooks are put back
 * within the case that sets them, so that they do not steer later ones.
 */
#include "QORMathematics/QORZULDebugHooks.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORPEVMeasureGlobal.h"
#include "QORMathematics/QORZULError.h"
#include "instrumentation/debug/QORZULDebugHooksState.h"

namespace {

using namespace qor::hooks;

// Turns a hook into the address under which its calls are counted.
const void* Addr(auto fn) { return reinterpret_cast<const void*>(fn); }

// Each case runs in a thread of its own: the catch state and the thread
// counters start at 0 there.
template <class F>
void InFreshThread(F&& f) {
  std::thread t(std::forward<F>(f));
  // The join makes process-wide counts and captured output complete before the caller looks at
  // them.
  t.join();
}

TEST(DebugHooks, CountingHookRaisesTheCountersAndRecordsItselfLast) {
  InFreshThread([] {
    const int64_t before = QORPEVMeasureGlobal::_qorcxbreakpoints_called.load();
    const int32_t calls = HookCallCount();
    qorzulnull();
    qorzulnull();
    EXPECT_EQ(QORPEVMeasureGlobal::_qorcxbreakpoints_called.load() - before, 2);
    EXPECT_EQ(HookCallCount() - calls, 2);
    EXPECT_EQ(ThreadCount(Addr(&qorzulnull)), 2);
    EXPECT_EQ(LastHook(), Addr(&qorzulnull));
  });
}

TEST(DebugHooks, ErrorCountsTargetAndTracking) {
  InFreshThread([] {
    const int32_t n = qorzulerror();
    EXPECT_EQ(qorzulerror(), n + 1);
    // Each error also passes through the target hook, whether or not a target is set.
    EXPECT_EQ(ThreadCount(Addr(&qorzulerrortarget)), 2);
    EXPECT_EQ(ThreadCount(Addr(&qorzulerrortracked)), 0);
    qorzulerrortrack(1);
    // Target set one above the current count, so the next error is the one that reaches it.
    g_errorTarget = ErrorCount() + 1;
    qorzulerror();
    qorzulerrortrack(0);
    g_errorTarget = 0;
    EXPECT_EQ(ThreadCount(Addr(&qorzulerrortracked)), 1);
    EXPECT_EQ(ThreadCount(Addr(&qorzulerrorreached)), 1);
  });
}

TEST(DebugHooks, OneShotOrMoreFiresOnceFromZeroAndAlwaysFromOtherStates) {
  InFreshThread([] {
    int32_t state = 0;
    qorzulerrordebugoneshotormore(&state);
    EXPECT_EQ(state, -1);
    qorzulerrordebugoneshotormore(&state);
    EXPECT_EQ(ThreadCount(Addr(&qorzulerror)), 1);
    int32_t other = 3;
    qorzulerrordebugoneshotormore(&other);
    qorzulerrordebugoneshotormore(&other);
    // One call came from the zero state, which then blocked itself at -1, and two from state 3,
    // which never blocks.
    EXPECT_EQ(ThreadCount(Addr(&qorzulerror)), 3);
  });
}

TEST(DebugHooks, SecondThrowWithoutCatchIsAnUnsecuredCatch) {
  InFreshThread([] {
    EXPECT_EQ(qorzulthrow(), 0);
    EXPECT_EQ(CatchState(), 1);
    // Read after the first throw, so the difference below belongs to the second one alone.
    const int32_t unsecured = QORZULThrowCount(QORZULThrowCount_Unsecured);
    EXPECT_EQ(qorzulthrow(), 1);
    EXPECT_EQ(ThreadCount(Addr(&qorzulcatchunsecured)), 1);
    EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Unsecured), unsecured + 1);
    // The second throw closes the pending one and leaves the state at 0 instead of opening a new
    // pair.
    EXPECT_EQ(CatchState(), 0);
  });
}

TEST(DebugHooks, CatchWithoutCountedThrowIsCompensated) {
  InFreshThread([] {
    // The first catch of a thread brings its catches seen up to the process count.
    qorzulcatchsecured();
    // Sampled after the first catch, whose catching up would otherwise blur the differences.
    const int32_t thrown = QORZULThrowCount(QORZULThrowCount_Thrown);
    const int32_t throws = ThreadCount(Addr(&qorzulthrow));
    // No throw was counted for this catch, so one is added to the process count and to the
    // thread's count, which keeps both sides paired.
    qorzulcatchsecured();
    EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Thrown), thrown + 1);
    EXPECT_EQ(ThreadCount(Addr(&qorzulthrow)), throws + 1);
    EXPECT_EQ(CatchState(), 0);
    EXPECT_EQ(ThreadCount(Addr(&qorzulcatch)), 2);
    EXPECT_EQ(ThreadCount(Addr(&qorzulcatchsecured)), 0);  // counts as qorzulcatch only
  });
}

TEST(DebugHooks, FlushClosesAPendingThrow) {
  InFreshThread([] {
    qorzulthrow();
    qorzulflush();
    EXPECT_EQ(ThreadCount(Addr(&qorzulcatchunsecured)), 1);
    EXPECT_EQ(CatchState(), 0);
    // Nothing is pending any more, so a second flush must not count another unsecured catch.
    qorzulflush();
    EXPECT_EQ(ThreadCount(Addr(&qorzulcatchunsecured)), 1);
  });
}

TEST(DebugHooks, SmallCountersAndFlags) {
  const int64_t containers = QORCXListMembers_Containers.load(), objects = QORCXListMembers_Objects.load();
  EXPECT_EQ(qorcxlistmembers(5), 5);
  EXPECT_EQ(QORCXListMembers_Containers.load() - containers, 1);
  EXPECT_EQ(QORCXListMembers_Objects.load() - objects, 5);
  const int64_t activate = QORCXTOPO_ACTIVATE.load();
  qorcxactivate(4);
  EXPECT_EQ(QORCXTOPO_ACTIVATE.load() - activate, 4);
  const int32_t io = QORCXIO_NUMBER.load();
  qorcxio();
  EXPECT_EQ(QORCXIO_NUMBER.load() - io, 1);
  qorcxslownoslowoneshot(0);
  EXPECT_EQ(qorcxslownoslowoneshot(7), 0);
  EXPECT_EQ(qorcxslownoslowoneshot(0), 1);
  const int32_t n = qorzulthrow_number();
  // The throw stays uncaught, so it runs in a thread of its own and leaves no pending state on the
  // test's thread; the number it raises belongs to the process.
  InFreshThread([] { qorzulthrow(); });
  EXPECT_EQ(qorzulthrow_number(), n + 1);
}

TEST(DebugHooks, CountsAsAnotherHookAfterItself) {
  InFreshThread([] {
    int x = 0;
    qorcxfollowifequal(&x, &x);
    // Two null pointers are equal as well, but the hook counts only itself for them and no follow.
    qorcxfollowifequal(nullptr, nullptr);
    EXPECT_EQ(ThreadCount(Addr(&qorcxfollowifequal)), 2);
    EXPECT_EQ(ThreadCount(Addr(&qorcxfollow)), 1);
    g_newToFollow = 77;
    EXPECT_EQ(qorcxnewtofollow(), 77u);
    g_newToFollow = 0;
    EXPECT_EQ(ThreadCount(Addr(&qorcxnewtofollow)), 1);
    EXPECT_EQ(ThreadCount(Addr(&qorcxusenew)), 1);
    // The hook records itself first and then qorcxusenew, so the latter is what remains as the
    // last one.
    EXPECT_EQ(LastHook(), Addr(&qorcxusenew));
  });
}

TEST(DebugHooks, BreakpointsHookMovesTheGivenCounters) {
  int32_t up = 1, down = 1;
  int marker = 0;
  const int32_t calls = HookCallCount();
  qorcxbreakpoints(&marker, &up, &down);
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 0);
  EXPECT_EQ(HookCallCount(), calls + 1);
  // The last hook becomes the address passed in, not that of qorcxbreakpoints itself.
  EXPECT_EQ(LastHook(), &marker);
}

TEST(DebugHooks, UseTagSetsTheCurrentTagOfTheThread) {
  InFreshThread([] {
    const int32_t uses = UseTagCount();
    qorcxusetag(nullptr, 42);
    EXPECT_EQ(qorcxcurtag(), 42u);
    qorcxusetags(nullptr, nullptr, 43);
    EXPECT_EQ(qorcxcurtag(), 43u);
    EXPECT_EQ(UseTagCount(), uses + 2);
    EXPECT_EQ(ThreadCount(Addr(&qorcxtagset)), 2);
  });
  // The tag 43 was set in the other thread; this one still has its own, at 0.
  EXPECT_EQ(qorcxcurtag(), 0u);
}

TEST(DebugHooks, DecodeTagReadsEachNewDecoderOnce) {
  QORIZULObjectK21TagDecoder a{11};
  QORIZULObjectK17TagDecoder b{22};
  QORIZULObjectK21TagDecoder* pa = &a;
  QORIZULObjectK17TagDecoder* pb = &b;
  // The decoders already read are remembered between calls: the first call reads a, the second
  // passes over it and reads b, and the third finds nothing new and gives 0.
  EXPECT_EQ(qorcxdecodetag(&pa, &pb), 11);
  EXPECT_EQ(qorcxdecodetag(&pa, &pb), 22);
  EXPECT_EQ(qorcxdecodetag(&pa, &pb), 0);
  QORIZULObjectK21TagDecoder* none = nullptr;
  EXPECT_EQ(qorcxdecodetag(&none, nullptr), 0);
}

TEST(DebugHooks, TagWatchCountsAChangeOfTheWatchedValue) {
  InFreshThread([] {
    uint64_t watched = 5;
    g_watchedTag = &watched;
    qorcxtagcreate();  // records the address and the value
    qorcxtagremove();  // unchanged
    EXPECT_EQ(ThreadCount(Addr(&qorcxtagchanged)), 0);
    watched = 6;
    // The value is now 6 against the recorded 5, which counts one change; 6 is then recorded, so
    // the next hook sees no difference.
    qorcxtag(nullptr);
    EXPECT_EQ(ThreadCount(Addr(&qorcxtagchanged)), 1);
    qorcxtagremoved();
    EXPECT_EQ(ThreadCount(Addr(&qorcxtagchanged)), 1);
    // The pointer must be cleared before watched goes out of scope, or a later tag hook would read
    // a dead stack variable.
    g_watchedTag = nullptr;
    qorcxtag(nullptr);
  });
}

TEST(DebugHooks, StreamPositionWindow) {
  struct Case {
    int32_t position;
    uint64_t end, size;
    bool fires;
  };
  // The hook fires for end - size <= position < end, here 90 to 99. The last row has a size larger
  // than its end, where an unsigned 5 - 10 would wrap; it must stay silent.
  const Case cases[] = {{95, 100, 10, true}, {90, 100, 10, true},  {100, 100, 10, false},
                        {89, 100, 10, false}, {-1, 100, 10, false}, {3, 5, 10, false}};
  const int32_t saved = _QORMathStream;
  for (const Case& c : cases) {
    _QORMathStream = c.position;
    testing::internal::CaptureStdout();
    _qormathstream(c.end, c.size);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("QORMathStream on position") != std::string::npos, c.fires) << c.position;
  }
  _QORMathStream = saved;
}

TEST(DebugHooks, GuardedByteReadSurvivesAnUnmappedPage) {
  const long page = ::sysconf(_SC_PAGESIZE);
  // PROT_NONE reserves the page but forbids access, so a read of its first byte is sure to fault.
  void* p = ::mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  // A result of 0 reports the fault that the hook survived; a readable byte gives 1.
  EXPECT_EQ(qorzulforcesafeIPR(static_cast<unsigned char*>(p), 0), 0);
  unsigned char fine = 1;
  EXPECT_EQ(qorzulforcesafeIPR(&fine, 0), 1);
  // With the flag and no memory checker nothing is read.
  EXPECT_EQ(qorzulforcesafeIPR(static_cast<unsigned char*>(p), 1), 1);
  ::munmap(p, page);
}

TEST(DebugHooks, TagSetAnchorRaisesOnlyForANonZeroValue) {
  int32_t zero = 0, one = 1;
  EXPECT_NO_THROW(qorcxtagset(&zero));
  EXPECT_THROW(qorcxtagset(&one), QORError::ThrowSmartPtr);
}

}  // namespace

namespace {

TEST(DebugHooks, PrintStackOnThrowFoldsTheThrowStacksOfTheThread) {
  testing::internal::CaptureStdout();
  InFreshThread([] {
    g_printStackOnThrow = 1;
    // Both throws come from the same call in the loop, so their stacks are equal and fold into one
    // with a count of 2.
    for (int i = 0; i < 2; ++i) {
      qorzulthrow();
      // Catching each throw keeps the next one from being taken as an unsecured catch.
      qorzulcatchsecured();
    }
    g_printStackOnThrow = 0;
  });
  // The thread's manager prints its stacks when the thread ends.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Stack number 1 Count=2\n"), std::string::npos) << out;
}

}  // namespace
