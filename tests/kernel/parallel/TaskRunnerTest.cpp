// The task runner on real worker threads: the geometric-objects companion
// beside the test program supplies the operator-context entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULDynamic.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULMultithread.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/parallel/QORZULHazPtr.h"
#include "kernel/parallel/QORZULThreadRecords.h"

namespace {

using zul::multithread::Task;
using Clock = std::chrono::steady_clock;

uint32_t ThreadMax() { return zul::multithread::Private::_NbThreads; }
bool Active() { return zul::multithread::Private::active.load(); }

// Waits for a condition, at most a few seconds: a test that expects
// parallelism fails instead of hanging when it does not get it.
template <class F>
bool WaitFor(F ready) {
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!ready()) {
    if (Clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

[[noreturn]] void RaiseInput(uint32_t code) {
  QORZULThrowFunction(new QORMathInputError(code), nullptr, 0)->Throw(R"(Mathematics\YN000MAT.m\src\QORTaskTest)", 1);
}

// A task from lambdas.
template <class F>
struct Lambda final : Task {
  Lambda(uint32_t n, F f) : Task(n), f(std::move(f)) {}
  void RunItem(uint32_t i) override { f(i); }
  F f;
};
template <class F>
Lambda<F> MakeTask(uint32_t n, F f) {
  return Lambda<F>(n, std::move(f));
}

// Items hold on until `threads` distinct threads, the caller among them when
// asked, have taken one (bounded).
struct Spread {
  explicit Spread(uint32_t threads, bool withCaller = false) : wanted(threads), withCaller(withCaller) {}
  void Join() {
    const uint32_t me = zul::ThreadId::_GetCurrent();
    {
      std::lock_guard<std::mutex> g(m);
      seen.insert(me);
      count = static_cast<uint32_t>(seen.size());
      if (me == 0) caller = true;
    }
    // Once one item has waited in vain, the rest go on at once: a run given
    // fewer threads fails the test's own checks instead of waiting out every
    // item in turn.
    if (late.load()) return;
    if (!WaitFor([&] { return count.load() >= wanted && (caller || !withCaller); })) late = true;
  }
  uint32_t wanted;
  bool withCaller;
  std::atomic<bool> late{false};
  std::atomic<bool> caller{false};
  std::mutex m;
  std::set<uint32_t> seen;
  std::atomic<uint32_t> count{0};
};

TEST(TaskRunner, RunsEveryItemOnceOnSeveralThreadsOwnSlots) {
  if (ThreadMax() < 3u) GTEST_SKIP() << "needs a machine with 3 processors";
  constexpr uint32_t kItems = 2000;
  std::vector<std::atomic<int>> runs(kItems);
  std::vector<uint32_t> slot(kItems);
  Spread spread(3, true);  // a worker holds at most one item: the caller gets one of the first 64
  std::atomic<bool> inactive{false};
  auto t = MakeTask(kItems, [&](uint32_t i) {
    if (i < 64) spread.Join();
    runs[i]++;
    slot[i] = zul::ThreadId::CurrentSlot();
    if (!Active()) inactive = true;
  });
  t.ParallelRun();
  EXPECT_FALSE(Active());
  EXPECT_FALSE(inactive.load());
  EXPECT_EQ(t.GetRefCount(), 1u);
  for (uint32_t i = 0; i < kItems; ++i) ASSERT_EQ(runs[i].load(), 1) << "item " << i;
  std::set<uint32_t> slots(slot.begin(), slot.end());
  EXPECT_GE(slots.size(), 3u);
  EXPECT_TRUE(slots.count(0)) << "the caller runs items too";
  EXPECT_LT(*slots.rbegin(), ThreadMax());
  EXPECT_EQ(zul::ThreadId::_GetCurrent(), 0u);
}

TEST(TaskRunner, NoItemsAndOneItem) {
  int calls = 0;
  auto none = MakeTask(0, [&](uint32_t) { ++calls; });
  none.ParallelRun();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(none.GetRefCount(), 1u);

  std::thread::id where;
  auto one = MakeTask(1, [&](uint32_t i) {
    EXPECT_EQ(i, 0u);
    where = std::this_thread::get_id();
    ++calls;
  });
  one.ParallelRun();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_EQ(one.GetRefCount(), 1u);
}

// Items 17 and 42 fail, in either order: item 17's error is raised and
// item 42's released.
TEST(TaskRunner, LowestFailingItemIsRaisedWhateverTheOrder) {
  if (ThreadMax() < 3u) GTEST_SKIP() << "needs a machine with 3 processors";
  for (const bool lowFirst : {true, false}) {
    SCOPED_TRACE(lowFirst ? "17 fails first" : "42 fails first");
    QORMathInputError* e17 = new QORMathInputError(0x20001);
    QORMathInputError* e42 = new QORMathInputError(0x20004);
    e17->AddRef();  // ours, to watch the counts
    e42->AddRef();
    std::atomic<int> started{0};
    std::atomic<bool> firstThrown{false};
    auto t = MakeTask(100, [&](uint32_t i) {
      if (i != 17 && i != 42) return;
      started++;
      EXPECT_TRUE(WaitFor([&] { return started.load() == 2; }));
      const bool first = (i == 17) == lowFirst;
      if (!first) {
        EXPECT_TRUE(WaitFor([&] { return firstThrown.load(); }));
      }
      QORMathInputError* e = i == 17 ? e17 : e42;
      if (first) {
        struct Flag {
          std::atomic<bool>& f;
          ~Flag() { f = true; }
        } flag{firstThrown};
        QORZULThrowFunction(e, nullptr, 0)->Throw("QORTaskTest", 17);
      }
      QORZULThrowFunction(e, nullptr, 0)->Throw("QORTaskTest", 42);
    });
    uint32_t raised = 0;
    try {
      t.ParallelRun();
    } catch (QORMathInputError::ThrowSmartPtr& caught) {
      raised = caught->GetId();
      EXPECT_EQ(caught.Get(), e17);
    }
    EXPECT_EQ(raised, 0x20001u);
    EXPECT_FALSE(Active());
    EXPECT_EQ(e42->GetRefCount(), 1u) << "item 42's error released";
    EXPECT_EQ(e17->GetRefCount(), 1u) << "raised once, released by the handler";
    EXPECT_EQ(t.GetRefCount(), 1u);
    Flush(e17);
    Flush(e42);
  }
}

TEST(TaskRunner, NoItemStartsAfterAFailureAndStartedOnesEnd) {
  constexpr uint32_t kItems = 5000;
  constexpr uint32_t kNone = ~0u;
  std::atomic<uint32_t> started{0}, ended{0}, startedAtUnwind{kNone};
  auto t = MakeTask(kItems, [&](uint32_t i) {
    started++;
    struct End {
      std::atomic<uint32_t>& e;
      ~End() { e++; }
    } end{ended};
    if (i == 5) {
      // Finding the handler can take long under a sanitizer and a loaded
      // machine, and other threads rightly go on taking items meanwhile: the
      // count that matters starts once the failing item unwinds.
      struct Unwind {
        std::atomic<uint32_t>& s;
        std::atomic<uint32_t>& at;
        ~Unwind() { at = s.load(); }
      } unwind{started, startedAtUnwind};
      RaiseInput(0x20001);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  });
  EXPECT_THROW(t.ParallelRun(), QORError::ThrowSmartPtr);
  EXPECT_EQ(started.load(), ended.load()) << "the run returns once started items ended";
  ASSERT_NE(startedAtUnwind.load(), kNone);
  // Threads may take items while the failure reaches the runner; not thousands.
  EXPECT_LT(started.load() - startedAtUnwind.load(), kItems / 4);
  EXPECT_FALSE(Active());
}

// Exceptions that are not kernel errors, on the caller or a worker, come
// back on the caller under the same lowest-index rule.
TEST(TaskRunner, OtherExceptionsComeBackOnTheCaller) {
  if (ThreadMax() < 3u) GTEST_SKIP() << "needs a machine with 3 processors";
  struct Case {
    uint32_t foreign;  // item raising std::runtime_error
    uint32_t kernel;   // item raising a kernel error (none: beyond the items)
    bool expectForeign;
  };
  for (const Case c : {Case{40, 999, true}, Case{3, 60, true}, Case{60, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.foreign) + "/" + std::to_string(c.kernel));
    Spread spread(3);
    std::atomic<int> started{0};
    const int failing = c.kernel < 100 ? 2 : 1;
    auto t = MakeTask(100, [&](uint32_t i) {
      spread.Join();
      if (i != c.foreign && i != c.kernel) return;
      started++;
      WaitFor([&] { return started.load() == failing; });
      if (i == c.foreign) throw std::runtime_error("item " + std::to_string(i));
      RaiseInput(0x20004);
    });
    bool foreign = false, kernel = false;
    try {
      t.ParallelRun();
    } catch (const std::runtime_error& e) {
      foreign = true;
      EXPECT_EQ(std::string(e.what()), "item " + std::to_string(c.foreign));
    } catch (QORError::ThrowSmartPtr&) {
      kernel = true;
    }
    EXPECT_EQ(foreign, c.expectForeign);
    EXPECT_EQ(kernel, !c.expectForeign);
    EXPECT_FALSE(Active());
    EXPECT_EQ(t.GetRefCount(), 1u);
  }
}

// Tasks on the stack, destroyed as soon as their run returns: a worker start
// still running or queued would touch a dead task (the sanitizers see it).
TEST(TaskRunner, StackTasksOutliveEveryWorkerStart) {
  std::atomic<uint64_t> sum{0};
  for (int run = 0; run < 3000; ++run) {
    auto t = MakeTask(ThreadMax(), [&](uint32_t i) { sum += i; });
    t.ParallelRun();
    ASSERT_EQ(t.GetRefCount(), 1u);
  }
  const uint64_t n = ThreadMax();
  EXPECT_EQ(sum.load(), 3000 * (n * (n - 1) / 2));
}

TEST(TaskRunner, WorkersRunUnderTheCallersOperatorLevel) {
  using Set = void (*)(long long);
  using Get = long long (*)();
  auto set = reinterpret_cast<Set>(QORZULDynamicFunction("QORGeometricObjects", "QORTestSetOperatorLevel"));
  auto get = reinterpret_cast<Get>(QORZULDynamicFunction("QORGeometricObjects", "QORTestGetOperatorLevel"));
  ASSERT_TRUE(set && get);
  for (const long long level : {7LL, 123456789LL}) {
    set(level);
    Spread spread(std::min(3u, ThreadMax()));
    std::mutex m;
    std::map<long long, int> seen;
    std::set<uint32_t> slots;
    auto t = MakeTask(200, [&](uint32_t i) {
      if (i < 32) spread.Join();
      std::lock_guard<std::mutex> g(m);
      seen[get()]++;
      slots.insert(zul::ThreadId::_GetCurrent());
    });
    t.ParallelRun();
    EXPECT_EQ(seen, (std::map<long long, int>{{level, 200}}));
    EXPECT_GE(slots.size(), 2u);
  }
}

// A run started inside an item is nested: it does not clear the flag.
TEST(TaskRunner, NestedRunsLeaveTheFlagToTheTopLevelRun) {
  constexpr uint32_t kOuter = 40, kInner = 25;
  std::atomic<uint32_t> innerItems{0};
  std::atomic<bool> inactive{false};
  auto outer = MakeTask(kOuter, [&](uint32_t) {
    auto inner = MakeTask(kInner, [&](uint32_t) {
      innerItems++;
      if (!Active()) inactive = true;
    });
    inner.ParallelRun();
    if (!Active()) inactive = true;
  });
  outer.ParallelRun();
  EXPECT_EQ(innerItems.load(), kOuter * kInner);
  EXPECT_FALSE(inactive.load());
  EXPECT_FALSE(Active());

  // An error in a nested run reaches the outer item, which may pass it on.
  auto failing = MakeTask(10, [&](uint32_t i) {
    auto inner = MakeTask(10, [&](uint32_t j) {
      if (i == 4 && j == 6) RaiseInput(0x20004);
    });
    inner.ParallelRun();
  });
  EXPECT_THROW(failing.ParallelRun(), QORMathInputError::ThrowSmartPtr);
  EXPECT_FALSE(Active());
}

// Cells allocated in one run and freed in another by other threads go back
// to their owners; the end of the run drains what is left, so every page
// and chunk of every slot is released.
TEST(TaskRunner, CrossThreadFreesThroughRealRuns) {
  if (ThreadMax() < 3u) GTEST_SKIP() << "needs a machine with 3 processors";
  std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("TRUN");
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 3, "TaskCell24", pool.get());
  constexpr uint32_t kCells = 8192;
  std::vector<void*> cells(kCells);
  std::vector<uint32_t> owner(kCells);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Spread spreadA(3);
    auto alloc = MakeTask(kCells, [&](uint32_t i) {
      if (i < 64) spreadA.Join();
      cells[i] = qorzulnew(cls, 24);
      std::memset(cells[i], static_cast<int>(i), 24);
      owner[i] = zul::ThreadId::_GetCurrent();
    });
    alloc.ParallelRun();
    EXPECT_EQ(cls->Born() - cls->Killed(), kCells);

    std::atomic<uint32_t> foreign{0};
    Spread spreadB(3);
    auto release = MakeTask(kCells, [&](uint32_t i) {
      if (i < 64) spreadB.Join();
      const uint32_t c = (i * 7919u) % kCells;  // another order, other threads
      if (owner[c] != zul::ThreadId::_GetCurrent()) foreign++;
      qorzuldel(cls, cells[c]);
    });
    release.ParallelRun();
    EXPECT_GT(foreign.load(), 0u);
    EXPECT_EQ(cls->Born() - cls->Killed(), 0u);
    for (uint32_t s = 0; s < ThreadMax(); ++s) EXPECT_EQ(pool->_Allocators[s]._Count, 0u) << "slot " << s;
  }
}

// Retired objects of every slot are reclaimed at the end of the run.
TEST(TaskRunner, RetiredObjectsAreReclaimedByTheEndOfTheRun) {
  static std::atomic<uint32_t> reclaimed;
  reclaimed = 0;
  struct Node : zul::HazPtrObjectBase {
    Node() : HazPtrObjectBase([](zul::HazPtrObjectBase* o) {
        reclaimed++;
        delete static_cast<Node*>(o);
      }) {}
  };
  constexpr uint32_t kNodes = 3000;
  Spread spread(std::min(3u, ThreadMax()));
  auto t = MakeTask(kNodes, [&](uint32_t i) {
    if (i < 32) spread.Join();
    (new Node)->PushDelayedReclamation();
  });
  t.ParallelRun();
  EXPECT_EQ(reclaimed.load(), kNodes);
}

// Sequential modes: the developer switch behind an open gate, and a process
// without the geometric-objects library. Items then run on the caller in
// index order.
TEST(TaskRunner, SequentialWithTheSwitchOrWithoutTheLibrary) {
  const std::string gate = qortest::InternalMarkerRoot();
  std::string lonely = qortest::MakeTempDir("nogeo") + "/qor_host";
  std::filesystem::copy_file(qortest::BinDir() + "/qor_host", lonely);
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool withLibrary;
    const char* expect;
  };
  const Case cases[] = {
      {"switch behind open gate",
       {{"QORDevelopmentStage", "1"}, {"QORRuntimeView", gate}, {"QORZULDisableMultithread", "1"}},
       true,
       "threads=1 ordered=1 active=0"},
      {"switch 2", {{"QORDevelopmentStage", "1"}, {"QORRuntimeView", gate}, {"QORZULDisableMultithread", "2"}},
       true, "threads>1"},
      {"switch with closed gate", {{"QORZULDisableMultithread", "1"}}, true, "threads>1"},
      {"no library", {}, false, "threads=1 ordered=1 active=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qortest::HostOptions o;
    o.env = c.env;
    const qortest::HostResult r = c.withLibrary ? qortest::RunHost("task_runner_spread", {}, o)
                                                : qortest::RunProgram(lonely, {lonely, "task_runner_spread"}, o);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    if (std::string(c.expect) == "threads>1") {
      unsigned threads = 0;
      ASSERT_EQ(std::sscanf(r.out.c_str(), "threads=%u ", &threads), 1) << r.out;
      if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(threads, 1u) << r.out;
      }
    } else {
      EXPECT_EQ(r.out, std::string(c.expect) + "\n");
    }
  }
}

}  // namespace

// Top-level runs from two plain threads at once: the second must not share
// the workers the first run drains at its end. It runs on its own thread;
// every item of both runs once, and the pool's cells and slots come back.
TEST(TaskRunner, RunsFromTwoPlainThreadsAtOnceStayApart) {
  if (ThreadMax() < 3u) GTEST_SKIP() << "needs a machine with 3 processors";
  std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("TRU2");
  QORZULNewMetaBloc* cls = qorzulinit(32, 8, 3, "TaskCell32", pool.get());

  // While one run holds the workers (two items: its caller and one worker,
  // the others idle), a run from another thread stays on that thread.
  std::atomic<bool> holding{false}, release{false};
  std::thread first([&] {
    auto hold = MakeTask(2, [&](uint32_t) {
      holding = true;
      WaitFor([&] { return release.load(); });
    });
    hold.ParallelRun();
  });
  ASSERT_TRUE(WaitFor([&] { return holding.load(); }));
  const std::thread::id me = std::this_thread::get_id();
  std::atomic<uint32_t> elsewhere{0}, done{0};
  auto second = MakeTask(64, [&](uint32_t) {
    if (std::this_thread::get_id() != me) elsewhere++;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // idle workers would take some
    done++;
  });
  second.ParallelRun();
  release = true;
  first.join();
  EXPECT_EQ(done.load(), 64u);
  EXPECT_EQ(elsewhere.load(), 0u);
  EXPECT_FALSE(Active());

  // Both threads in loops of runs whose items book and give back cells.
  std::atomic<uint64_t> items{0};
  auto loop = [&] {
    for (int round = 0; round < 40; ++round) {
      auto t = MakeTask(256, [&](uint32_t i) {
        void* c = qorzulnew(cls, 32);
        std::memset(c, static_cast<int>(i), 32);
        qorzuldel(cls, c);
        items++;
      });
      t.ParallelRun();
    }
  };
  std::thread a(loop), b(loop);
  a.join();
  b.join();
  EXPECT_EQ(items.load(), 2u * 40u * 256u);
  EXPECT_EQ(cls->Born() - cls->Killed(), 0u);
  EXPECT_FALSE(Active());
}
