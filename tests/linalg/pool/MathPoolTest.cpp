// The math thread pool is sized once per process from OMP_NUM_THREADS: ctest
// runs these cases at 1, 2, 3 and 4 threads, each in a process of its own.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORCpuQuery.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "linalg/pool/QORPoolSystem.h"

// The tests' view of the pool's private state.
struct QORMathPoolThreadAccess {
  static const QORMathPoolThreadRecord& Record(QORMathPoolThread* p, int64_t i) { return p->_records[i]; }
  static bool Asleep(QORMathPoolThread* p) { return (p->_asleep.v.load() & 1) != 0; }
  static int64_t Uses(QORMathPoolThread* p) { return __atomic_load_n(&p->_uses.value, __ATOMIC_SEQ_CST); }
};

namespace {

using Access = QORMathPoolThreadAccess;

// The smallest of three numbers: the count asked for, the cores reported (at least 1) and 64. With
// OMP_NUM_THREADS at 4 on a two-core machine it is 2.
int64_t ExpectedThreads() {
  QORCpuQuery q;
  const int64_t asked = qor::linalg::pool::ParseThreadCount(std::getenv("OMP_NUM_THREADS"));
  return std::min<int64_t>({asked, std::max<int32_t>(1, q.GetCores()), 64});
}

struct Call {
  int64_t thread, begin, end;
  bool operator<(const Call& o) const { return std::tie(begin, thread, end) < std::tie(o.begin, o.thread, o.end); }
  bool operator==(const Call& o) const { return thread == o.thread && begin == o.begin && end == o.end; }
};

// Records every call of the range function.
struct Recorder {
  std::mutex m;
  std::vector<Call> calls;
  static void Range(void* self, int64_t t, int64_t b, int64_t e) {
    auto* r = static_cast<Recorder*>(self);
    std::lock_guard<std::mutex> lock(r->m);
    r->calls.push_back({t, b, e});
  }
  // Takes no lock, so call it after the dispatch has returned and its ranges are done.
  std::vector<Call> Sorted() {
    std::sort(calls.begin(), calls.end());
    return calls;
  }
};

class MathPool : public ::testing::Test {
 protected:
  // The pool is one object for the whole process and a case may leave it restricted by
  // SetLogThreads, so the full count is set again before and after each case.
  void SetUp() override {
    pool_ = QORMathPoolThread::Get();
    ASSERT_NE(pool_, nullptr);
    pool_->ResetMaxThreads();
  }
  void TearDown() override { pool_->ResetMaxThreads(); }
  QORMathPoolThread* pool_ = nullptr;
};

TEST_F(MathPool, SizedFromTheEnvironmentAndMadeOnce) {
  EXPECT_EQ(QORMathPoolThread::Get(), pool_);
  EXPECT_EQ(pool_->GetMaxThreads(), ExpectedThreads());
  EXPECT_EQ(pool_->GetNbThreads(), pool_->GetMaxThreads());
  const int64_t T = pool_->GetMaxThreads();
  EXPECT_EQ(QORMathPoolThread::_IsMaxPowerOf2, (T & (T - 1)) == 0 ? 1 : 0);
  // Holds only if bit _LogMax is the highest one set in T. For T = 3 and _LogMax = 1: 3 & ~1 = 2 =
  // 1 << 1.
  EXPECT_EQ(int64_t(1) << QORMathPoolThread::_LogMax, T & ~((int64_t(1) << QORMathPoolThread::_LogMax) - 1));
  // From the owner and outside pool work only a one-thread pool is "in parallel".
  EXPECT_EQ(pool_->IsInParallel(), T == 1 ? 1 : 0);
  int fromOther = -1;
  std::thread([&] { fromOther = pool_->IsInParallel(); }).join();
  EXPECT_EQ(fromOther, 1);
  EXPECT_EQ(pool_->RetrieveTid(), 0);
  EXPECT_EQ(QORMathPoolThread::GetSortie(), stdout);
}

TEST_F(MathPool, EveryIndexIsHandedOutOnceWithUniqueThreadIndexes) {
  auto dispatchWith = [this](int64_t granule, int64_t n) {
    switch (granule) {
      case 16: return pool_->ByteDispatcher(n);
      case 8: return pool_->WordDispatcher(n);
      case 4: return pool_->DwordDispatcher(n);
      case 2: return pool_->QwordDispatcher(n);
      default: return pool_->OwordDispatcher(n);
    }
  };
  static const int64_t kGranules[5] = {16, 8, 4, 2, 1};
  const int64_t T = pool_->GetMaxThreads();
  for (int k = 0; k < 5; ++k)
    for (int64_t n : {0, 1, 2, 3, 7, 10, 40, 100, 1001, 4096}) {
      const int64_t granule = kGranules[k];
      Recorder rec;
      pool_->SetStobAlgo(&rec, &Recorder::Range);
      const int64_t result = dispatchWith(granule, n);
      // 1 reports a run on the calling thread alone; a pool of two or more gives 0 here, even for
      // n = 0.
      EXPECT_EQ(result, T == 1 ? 1 : 0);
      std::vector<Call> calls = rec.Sorted();
      if (T == 1) {
        ASSERT_EQ(calls.size(), 1u);
        // Even n = 0 gives one call here, with the empty range 0..0.
        EXPECT_TRUE((calls[0] == Call{0, 0, n}));
        continue;
      }
      // Each sorted range must start where the last one ended, so a gap, an overlap or a double
      // hand-out fails. For n = 0 no call may come at all, because an empty range fails the end >
      // begin check.
      int64_t next = 0;
      std::set<int64_t> threads;
      int odd = 0;
      for (const Call& c : calls) {
        EXPECT_EQ(c.begin, next) << "granule " << granule << " n " << n;
        EXPECT_GT(c.end, c.begin);
        EXPECT_TRUE(threads.insert(c.thread).second);
        EXPECT_LT(c.thread, T);
        odd += (c.end - c.begin) % granule != 0;
        next = c.end;
      }
      EXPECT_EQ(next, n);
      EXPECT_LE(odd, 1);  // only the range with the leftover elements breaks the granule
    }
}

TEST_F(MathPool, ByteAndOwordDispatchersCutKnownRangesForFourAndThreeThreads) {
  const int64_t T = pool_->GetMaxThreads();
  Recorder rec;
  pool_->SetStobAlgo(&rec, &Recorder::Range);
  // 100 is six blocks of 16 and 4 left over. The cut gives 2 blocks, 1 block plus the 4, 1 block
  // and 2 blocks: 32 + 20 + 16 + 32. The highest thread index takes the lowest elements.
  if (T == 4) {
    pool_->ByteDispatcher(100);
    EXPECT_EQ(rec.Sorted(), (std::vector<Call>{{3, 0, 32}, {2, 32, 52}, {1, 52, 68}, {0, 68, 100}}));
    rec.calls.clear();
    pool_->ByteDispatcher(40);
    EXPECT_EQ(rec.Sorted(), (std::vector<Call>{{3, 0, 16}, {2, 16, 24}, {1, 24, 40}}));
    rec.calls.clear();
    pool_->ByteDispatcher(10);
    EXPECT_EQ(rec.Sorted(), (std::vector<Call>{{3, 0, 10}}));
    rec.calls.clear();
    // Restricted to threads 0 and 1, then back to all.
    pool_->SetLogThreads(1);
    EXPECT_EQ(pool_->GetNbThreads(), 2);
    pool_->OwordDispatcher(10);
    EXPECT_EQ(rec.Sorted(), (std::vector<Call>{{1, 0, 5}, {0, 5, 10}}));
    pool_->SetLogThreads(3);
    EXPECT_EQ(pool_->GetNbThreads(), 4);
  } else if (T == 3) {
    pool_->OwordDispatcher(8);
    EXPECT_EQ(rec.Sorted(), (std::vector<Call>{{2, 0, 3}, {1, 3, 5}, {0, 5, 8}}));
  } else {
    GTEST_SKIP() << "needs a pool of 3 or 4 threads";
  }
}

TEST_F(MathPool, CacheDispatcherCutsOnCleanColumns) {
  const int64_t T = pool_->GetMaxThreads();
  if (T < 2) GTEST_SKIP();
  if (T != 2) pool_->SetLogThreads(1);
  if (pool_->GetNbThreads() != 2) GTEST_SKIP() << "needs a pool that can run on two threads";
  alignas(64) static double block[4 * 20];
  Recorder rec;
  pool_->SetStobAlgo(&rec, &Recorder::Range);
  // Columns of 3 doubles, ld 4: every second column starts a cache line.
  EXPECT_EQ(pool_->CacheDispatcher(20, block, 32, 8), 0);
  // The cut at column 10 lies 10 * 32 = 320 bytes in, exactly five lines of 64, so the two threads
  // share no line.
  EXPECT_EQ(rec.Sorted(), (std::vector<Call>{{1, 0, 10}, {0, 10, 20}}));
  // A stride of whole lines is the pair dispatcher.
  Recorder pairs, lines;
  pool_->SetStobAlgo(&pairs, &Recorder::Range);
  pool_->QwordDispatcher(37);
  pool_->SetStobAlgo(&lines, &Recorder::Range);
  // 128 bytes are two whole lines, so a column boundary is also a line boundary wherever the cut
  // falls.
  pool_->CacheDispatcher(37, block, 128, 16);
  EXPECT_EQ(lines.Sorted(), pairs.Sorted());
}

TEST_F(MathPool, NestedDispatchRunsInline) {
  // The owner's range dispatches again from inside, with the same registration.
  struct Nest {
    QORMathPoolThread* pool;
    std::atomic<int> inner{0}, innerResult{0}, badIndex{0};
    bool nested = false;  // touched by the owner only
    static void Range(void* self, int64_t t, int64_t b, int64_t e) {
      auto* n = static_cast<Nest*>(self);
      // The other threads' ranges drop out here, so only thread index 0 goes on to dispatch again.
      if (t != 0) return;
      // The inner dispatch calls this same function; the flag tells the second entry from the
      // first and stops endless recursion.
      if (n->nested) {
        if (b != 0 || e != 5) n->badIndex++;
        n->inner++;
        return;
      }
      n->nested = true;
      n->innerResult = int(n->pool->QwordDispatcher(5));
      n->nested = false;
    }
  } nest;
  nest.pool = pool_;
  pool_->SetStobAlgo(&nest, &Nest::Range);
  pool_->QwordDispatcher(64);
  EXPECT_EQ(nest.inner, 1);
  EXPECT_EQ(nest.innerResult, 1);
  EXPECT_EQ(nest.badIndex, 0);
}

// Counts through pointers, so the copies of a task that the pool makes still add to the test's own
// counters.
struct Task : QORBaseComputation {
  std::atomic<int>* runs;
  int id;
  std::atomic<int>* seen;
  void Run(int64_t) {
    runs->fetch_add(1);
    seen[id].fetch_add(1);
  }
};

TEST_F(MathPool, LaunchSessionsRunEveryTaskOnceOnCopies) {
  const int64_t T = pool_->GetMaxThreads();
  for (bool variable : {false, true}) {
    // Also under a restricted thread count: the free stack holds every worker.
    for (int64_t log : {int64_t(10), int64_t(0)}) {
      // Log 10 asks for far more threads than the pool can have and so leaves them all in use; log
      // 0 asks for one.
      pool_->SetLogThreads(log);
      constexpr int kTasks = 50;
      std::atomic<int> runs{0};
      std::atomic<int> seen[kTasks] = {};
      Task task;
      task.runs = &runs;
      task.seen = seen;
      for (int i = 0; i < kTasks; ++i) {
        task.id = i;  // reused at once: the pool works on its copy
        // The cast turns a Task member into a pointer to a base member. It is valid because the
        // object passed is a Task, and sizeof task makes the copy include the derived fields.
        const auto run = static_cast<QORPoolLaunchMethod>(&Task::Run);
        const int64_t r = variable ? pool_->VarLauncher(&task, sizeof task, run) : pool_->Launcher(&task, sizeof task, run);
        EXPECT_EQ(r, T == 1 ? 1 : 0);
      }
      // Tasks may still be running until this returns. The counters are read next and are locals
      // of this loop, so without the barrier the checks would come too early and workers could
      // write to dead objects.
      pool_->Barrier();
      EXPECT_EQ(runs, kTasks);
      for (int i = 0; i < kTasks; ++i) EXPECT_EQ(seen[i], 1) << i;
      pool_->ResetMaxThreads();
      EXPECT_EQ(pool_->IsInParallel(), T == 1 ? 1 : 0);  // the session is closed
    }
  }
  EXPECT_EQ(Access::Uses(pool_), 0);
}

TEST_F(MathPool, WorkersArePinnedOnePerCoreAwayFromTheOwnersCore) {
  const int64_t T = pool_->GetMaxThreads();
  if (T < 2) GTEST_SKIP();
  std::set<int> cpus;
  for (int64_t i = 1; i <= T; ++i) {
    const QORMathPoolThreadRecord& r = Access::Record(pool_, i);
    ASSERT_TRUE(r.started);
    // Linux lists the processors a thread may run on in this file. A thread pinned to one shows a
    // single number, which can be compared with the record as text.
    std::ifstream status("/proc/self/task/" + std::to_string(r.threadId) + "/status");
    std::string line, allowed;
    while (std::getline(status, line))
      if (line.rfind("Cpus_allowed_list:", 0) == 0) allowed = line.substr(line.find(':') + 1);
    allowed.erase(0, allowed.find_first_not_of(" \t"));
    EXPECT_EQ(allowed, std::to_string(r.cpu)) << "thread " << i;
    // Record T may share a processor with a worker: with T = 4 and four processors the workers sit
    // on mine[0] to mine[2] and record T on mine[1].
    if (i < T) {
      EXPECT_TRUE(cpus.insert(r.cpu).second) << "two workers on one processor";
    }
  }
  // With the owner's core the highest one, workers fill the processors from the lowest.
  const std::vector<int> mine = qor::linalg::pool::PoolProcessors(QORMathPoolThread::_IsHyperThread == 1);
  if (int64_t(mine.size()) >= T) {
    for (int64_t i = 1; i < T; ++i) EXPECT_EQ(Access::Record(pool_, i).cpu, mine[size_t(i - 1)]);
    EXPECT_EQ(Access::Record(pool_, T).cpu, mine.size() == 2 ? mine[0] : mine[1]);
  }
}

TEST_F(MathPool, UsesWakeTheWorkersAndTheyFallAsleepWhenQuiet) {
  const int64_t T = pool_->GetMaxThreads();
  if (T < 2) {
    EXPECT_EQ(pool_->RedOrange(), 0);
    EXPECT_EQ(pool_->ReturnToRed(), 1);  // the last user leaves after the (never armed) deadline
    EXPECT_EQ(pool_->ReturnToRed(), -1);
    return;
  }
  EXPECT_EQ(pool_->ReturnToRed(), -1);  // no use held
  EXPECT_EQ(pool_->RedOrange(), 0);
  EXPECT_FALSE(Access::Asleep(pool_));
  Recorder rec;
  pool_->SetStobAlgo(&rec, &Recorder::Range);
  pool_->QwordDispatcher(100);
  EXPECT_EQ(rec.calls.size(), size_t(T));
  // Whether the deadline has passed depends on timing, so 0 and 1 both pass; -1 would mean that no
  // use was held.
  EXPECT_GE(pool_->ReturnToRed(), 0);
  EXPECT_EQ(Access::Uses(pool_), 0);
  // The workers go to sleep some time after the last use, so the test polls, for at most 5
  // seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Access::Asleep(pool_) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Access::Asleep(pool_));
  // A dispatch without a use reaches the sleeping workers through their semaphores.
  rec.calls.clear();
  pool_->QwordDispatcher(100);
  EXPECT_EQ(rec.calls.size(), size_t(T));
  EXPECT_TRUE(Access::Asleep(pool_));
}

// Dispatches with and without a use, timed around the moment the manager
// puts the workers to sleep: no range is lost and none hangs.
TEST_F(MathPool, DispatchesSurviveTheManagersMoves) {
  if (pool_->GetMaxThreads() < 2) GTEST_SKIP();
  struct Sum {
    std::atomic<int64_t> covered{0};
    static void Range(void* self, int64_t, int64_t b, int64_t e) { static_cast<Sum*>(self)->covered += e - b; }
  } sum;
  pool_->SetStobAlgo(&sum, &Sum::Range);
  int64_t expected = 0;
  for (int round = 0; round < 6; ++round) {
    const bool withUse = round % 2 == 0;
    if (withUse) pool_->RedOrange();
    for (int k = 0; k < 200; ++k, expected += 333) pool_->QwordDispatcher(333);
    if (withUse) pool_->ReturnToRed();
    // The pause grows from 395 ms to 415 ms over the six rounds, so the dispatches after it start
    // at slightly different moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(395 + 4 * round));
    for (int k = 0; k < 2000; ++k, expected += 50) pool_->OwordDispatcher(50);
  }
  // 6 * (200 * 333 + 2000 * 50) = 999600 elements; a lost range gives less, one run twice gives
  // more.
  EXPECT_EQ(sum.covered.load(), expected);
}

TEST_F(MathPool, PoolThreadsStartWithTheDefaultFloatingPointMode) {
  if (pool_->GetMaxThreads() < 2) GTEST_SKIP();
  struct Mode {
    std::atomic<int> wrong{0};
    // 0x1F80 is the default MXCSR: all exceptions masked, rounding to nearest, no flush to zero.
    // Thread index 0 is skipped because the caller's mode is its own.
    static void Range(void* self, int64_t t, int64_t, int64_t) {
      // The status flags are sticky: earlier pool work may have raised them.
      if (t != 0 && (_mm_getcsr() & ~0x3Fu) != 0x1F80) static_cast<Mode*>(self)->wrong++;
    }
  } mode;
  pool_->SetStobAlgo(&mode, &Mode::Range);
  pool_->OwordDispatcher(64);
  EXPECT_EQ(mode.wrong, 0);
}

TEST(MathPoolParts, ThreadCountIsReadStrictly) {
  using qor::linalg::pool::ParseThreadCount;
  // Spaces around the digits are accepted, other trailing text gives 1, and a number too large for
  // 32 bits becomes 2^32 - 1. The cap of 64 is not applied here: 100 stays 100.
  const std::pair<const char*, int64_t> cases[] = {
      {nullptr, 1}, {"", 1},   {"abc", 1},   {"0", 1},        {"-1", 1},          {"4x", 1},
      {"6", 6},     {" 3\n", 3}, {"16", 16}, {"100", 100}, {"99999999999", 4294967295}};
  for (auto [text, want] : cases) EXPECT_EQ(ParseThreadCount(text), want) << (text ? text : "(unset)");
}

TEST(MathPoolParts, BestTimesKeepTheThreeSmallest) {
  uint64_t best[3] = {~0ull, ~0ull, ~0ull};
  // After 5, 3 and 4 the list is 3, 4, 5; the 1 then goes in front and pushes the 5 out.
  for (uint64_t t : {5, 3, 4, 1}) QORBestTimeMeasure(t, best);
  EXPECT_EQ(best[0], 1u);
  EXPECT_EQ(best[1], 3u);
  EXPECT_EQ(best[2], 4u);
}

TEST(MathPoolParts, SequenceRowsOfTheCacheSplit) {
  const auto& seq = QORMathPoolThread::_Sequence;
  auto row = [&](int r) { return std::vector<int>(seq[r], seq[r] + 10); };
  EXPECT_EQ(row(0 + 1), (std::vector<int>{1, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row(0 + 2), (std::vector<int>{0, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row(0 + 3), (std::vector<int>{0, 2, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row(4 + 3), (std::vector<int>{1, 2, 3, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row(20 + 0x29), (std::vector<int>{1, 3, 3, 2, 3, 0, 0, 0, 0, 0}));
  int real = 0, impossible = 0;
  // The 276 rows are three groups of 4, 16 and 256, starting at 0, 4 and 20. The first row of each
  // is all zero, which leaves 273: 113 real ones and 160 impossible ones.
  for (int r = 0; r < 276; ++r) {
    if (r == 0 || r == 4 || r == 20) {
      EXPECT_EQ(row(r), std::vector<int>(10, 0));
    } else if (seq[r][0] == -1) {
      EXPECT_EQ(row(r), (std::vector<int>{-1, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
      ++impossible;
    } else {
      ++real;
    }
  }
  EXPECT_EQ(real, 113);
  EXPECT_EQ(real + impossible, 273);
}

// Thread creation that fails lowers the thread count; every dispatch still ends.
TEST(MathPoolParts, ThreadsThatCannotBeMadeLowerTheCount) {
  // The pool is built once per process, so each failure needs a fresh one. Asking for 4 threads
  // with creation failing at 3 must leave 3; failing at 1 leaves the owner alone.
  for (auto [failAt, want] : {std::pair<const char*, const char*>{"3", "3"}, {"1", "1"}}) {
    qortest::HostOptions o;
    o.env["OMP_NUM_THREADS"] = "4";
    const auto r = qortest::RunHost("linalg_pool_failing_threads", {failAt}, o);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err << " signal " << r.signal;
    EXPECT_NE(r.out.find("threads " + std::string(want)), std::string::npos) << r.out;
  }
}

}  // namespace
