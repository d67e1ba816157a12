/*
 * Tests the per-thread indices, the once-pointers that let one thread build an object while others
 * wait, and the hazard pointers that hold back the reclamation of retired objects. A thread gets
 * its index from AssignIfNecessary, and the index leads to its slot while the active flag is set,
 * so tests with several cooperating threads open a ParallelScope first. Worker keeps a second
 * thread alive and runs single steps on it, which lets a test fix the order of events between the
 * two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/parallel/QORZULHazPtr.h"
#include "kernel/parallel/QORZULOncePtr.h"
#include "kernel/parallel/QORZULThreadRecords.h"

namespace {

using zul::multithread::Private;

// Marks parallel work active for the test and restores the flag after, so
// that threads use their own slots.
struct ParallelScope {
  ParallelScope() { Private::active.store(true); }
  // The flag becomes false whatever it was before, so scopes must not be nested.
  ~ParallelScope() { Private::active.store(false); }
};

// A worker thread with its own index that runs steps when told to.
class Worker {
 public:
  // Waiting for ready_ ensures that assigned has its final value before the test reads it.
  Worker() : thread_([this] { Loop(); }) {
    while (!ready_.load()) std::this_thread::yield();
  }
  ~Worker() {
    Run([] {});
    // stop_ must be set before go_ changes: the thread checks it right after waking and would
    // otherwise run the last step again.
    stop_ = true;
    go_.fetch_add(1);
    go_.notify_one();
    thread_.join();
  }
  template <class F>
  void Run(F f) {
    // The step is stored before go_ is raised, so the worker never sees a half-written one. Run
    // returns only after the step has ended, so a step may capture the caller's locals by
    // reference. Only one thread may call Run at a time.
    step_ = f;
    int target = done_.load() + 1;
    go_.fetch_add(1);
    go_.notify_one();
    while (done_.load() < target) std::this_thread::yield();
  }
  bool assigned = false;

 private:
  void Loop() {
    assigned = zul::ThreadId::AssignIfNecessary();
    ready_ = true;
    int seen = 0;
    for (;;) {
      // The wait compares go_ with the last value seen, so a signal sent before the worker gets
      // here is not lost: with seen 0 and go_ already 1 it returns at once.
      go_.wait(seen);
      seen = go_.load();
      if (stop_) return;
      step_();
      done_.fetch_add(1);
    }
  }
  std::function<void()> step_;
  std::atomic<int> go_{0}, done_{0};
  std::atomic<bool> ready_{false}, stop_{false};
  // Declared last so that the members Loop uses are initialized before the thread starts.
  std::thread thread_;
};

struct Retired : zul::HazPtrObjectBase {
  explicit Retired(std::vector<const Retired*>* log) : HazPtrObjectBase(&Free), reclaimed(log) {}
  // Reclaiming only records the object, because the tests keep these objects on the stack and
  // nothing may delete them.
  static void Free(zul::HazPtrObjectBase* o) {
    auto* r = static_cast<Retired*>(o);
    r->reclaimed->push_back(r);
  }
  std::vector<const Retired*>* reclaimed;
};

}  // namespace

TEST(ThreadRecords, ThreadMaximumIsClamped) {
  // The result stays between 1 and 62. The 0 case matters because hardware_concurrency may return
  // 0 when the number is unknown.
  EXPECT_EQ(zul::ClampThreadMaximum(96), 62u);
  EXPECT_EQ(zul::ClampThreadMaximum(0), 1u);
  EXPECT_EQ(zul::ClampThreadMaximum(15), 15u);
  EXPECT_EQ(Private::_NbThreads, zul::ClampThreadMaximum(std::thread::hardware_concurrency()));
}

TEST(ThreadRecords, IndicesAreHandedOutOnceAndKept) {
  if (Private::_NbThreads < 3) GTEST_SKIP() << "needs a thread maximum of 3";
  EXPECT_EQ(zul::ThreadId::_GetCurrent(), 0u);
  uint32_t a = 0, b = 0, again = 0;
  // This thread has ended before the next one starts, so a recycled index would make b equal to a.
  std::thread([&] {
    zul::ThreadId::AssignIfNecessary();
    a = zul::ThreadId::_GetCurrent();
    zul::ThreadId::AssignIfNecessary();
    again = zul::ThreadId::_GetCurrent();
  }).join();
  std::thread([&] {
    zul::ThreadId::AssignIfNecessary();
    b = zul::ThreadId::_GetCurrent();
  }).join();
  EXPECT_GT(a, 0u);
  EXPECT_EQ(again, a);
  EXPECT_NE(b, a);  // never reused, even after its thread ended
  EXPECT_EQ(zul::ThreadId::_GetCurrent(), 0u);
}

// A second thread trying the same once-pointer sleeps until the builder
// unlocks, then gets the built object without building it.
TEST(OncePtr, SecondThreadWaitsForTheBuilder) {
  ParallelScope parallel;
  Worker worker;
  ASSERT_TRUE(worker.assigned);
  std::atomic<uint64_t> word{0};
  uint64_t expected = 0;
  ASSERT_TRUE(zul::OncePtrBase::TryLock(word, expected));
  // The bits from BuilderShift up hold the index of the building thread, here 0 for the main
  // thread.
  EXPECT_EQ(word.load() >> zul::OncePtrBase::BuilderShift, 0u);

  std::atomic<bool> waiterDone{false};
  // Starts as true so that the false checked later can only come from TryLock.
  bool waiterBuilds = true;
  uint64_t waiterSaw = 0;
  std::thread waiter([&] {
    uint64_t e = 0;
    waiterBuilds = zul::OncePtrBase::TryLock(word, e);
    waiterSaw = e;
    waiterDone = true;
  });
  while (!(word.load() & zul::OncePtrBase::Waiters)) std::this_thread::yield();
  // The Waiters bit shows that the other thread has found the word locked; it cannot finish before
  // Unlock.
  EXPECT_FALSE(waiterDone.load());
  static int object;
  zul::OncePtrBase::Unlock(word, reinterpret_cast<uintptr_t>(&object));
  waiter.join();
  EXPECT_FALSE(waiterBuilds);
  // The word can carry other bits beside the address, so it is masked before the comparison.
  EXPECT_EQ(waiterSaw & zul::OncePtrBase::PointerMask, reinterpret_cast<uintptr_t>(&object));
}

TEST(OncePtr, ABuilderThatGivesUpLetsTheNextOneBuild) {
  zul::OncePtr<int> once;
  static int value = 3;
  // The exception passes through Get and must also free the lock, or the next Get would wait for a
  // builder that is gone.
  EXPECT_THROW(once.Get([]() -> int* { throw 1; }), int);
  EXPECT_EQ(once.Peek(), nullptr);
  EXPECT_EQ(once.Get([] { return &value; }), &value);
  EXPECT_EQ(once.Get([]() -> int* { ADD_FAILURE() << "built twice"; return nullptr; }), &value);
}

TEST(OncePtr, ManyThreadsBuildOnce) {
  ParallelScope parallel;
  zul::OncePtr<int> once;
  static int value;
  std::atomic<int> builds{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      zul::ThreadId::AssignIfNecessary();
      int* p = once.Get([&] {
        builds.fetch_add(1);
        // Keeps the build open for a while so that the other threads are likely to arrive during
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return &value;
      });
      EXPECT_EQ(p, &value);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
}

// A, B, C retired by this thread while another protects B: A goes when B is
// retired, B survives the retirement of C, and the list holds C then B.
TEST(HazPtr, RetiredObjectsWaitForOtherThreadsHazards) {
  ParallelScope parallel;
  Worker other;
  ASSERT_TRUE(other.assigned);
  std::vector<const Retired*> reclaimed;
  Retired a(&reclaimed), b(&reclaimed), c(&reclaimed);
  zul::HazPtrHolder holder;
  // The hazard has to be set by the other thread, since a thread's own hazards do not hold back
  // its retired objects.
  other.Run([&] { holder.Reset(&b); });

  EXPECT_TRUE(b.IsProtected());
  EXPECT_FALSE(a.IsProtected());
  a.PushDelayedReclamation();
  // Nothing protects a, yet it stays: retiring an object puts it on the list, and a later
  // retirement is what reclaims it.
  EXPECT_TRUE(reclaimed.empty());
  b.PushDelayedReclamation();
  ASSERT_EQ(reclaimed.size(), 1u);
  EXPECT_EQ(reclaimed[0], &a);
  c.PushDelayedReclamation();
  EXPECT_EQ(reclaimed.size(), 1u);
  auto& mine = zul::GetThreadRecord(zul::ThreadId::CurrentSlot());
  EXPECT_EQ(mine.retired, &c);
  EXPECT_EQ(c._Next, &b);
  EXPECT_EQ(b._Next, nullptr);

  other.Run([&] { holder.Reset(nullptr); });
  // With the hazard gone b and c are reclaimed too, 1 + 2 = 3. This has to happen before the test
  // returns, because the retired list still points to objects on its stack.
  zul::ReclaimAllRetired();
  EXPECT_EQ(reclaimed.size(), 3u);
  EXPECT_EQ(mine.retired, nullptr);
}

TEST(HazPtr, OwnHazardDoesNotProtect) {
  ParallelScope parallel;
  std::vector<const Retired*> reclaimed;
  Retired a(&reclaimed);
  zul::HazPtrHolder holder;
  holder.Reset(&a);
  // The holder does protect a, but IsProtected leaves out the calling thread's own slot.
  EXPECT_EQ(holder._Protecting, 1);
  EXPECT_FALSE(a.IsProtected());
  holder.Reset(nullptr);
  EXPECT_EQ(holder._Protecting, 0);
}
