// The task runner. One process-wide pool of thread maximum - 1 workers; the
// caller runs items too. Runs are sequential without the geometric-objects
// library's operator-context entry points, with a thread maximum of 1, or
// when the developer switch asks for it.
#include "QORMathematics/QORZULMultithread.h"

#include <atomic>
#include <exception>
#include <new>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULDynamic.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/parallel/QORZULHazPtr.h"
#include "kernel/parallel/QORZULMultithreadLoad.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/concurrency/QORWorkerPool.h"

namespace zul::multithread {

namespace {

constexpr const char* kSource = R"(Mathematics\QORZULKernel.m\src\QORZULMultithread)";
constexpr int kRaiseLine = 283;

constexpr uint64_t kAddressMask = (uint64_t{1} << 48) - 1;
constexpr uint64_t kForeignTag = 1;
constexpr uint64_t kMaxKeptIndex = 0xFFFF;

using SaveFn = void (*)(void* context);
using InitFn = void (*)(const void* context);

// Set up once per process, on the first run.
struct Runner {
  SaveFn save = nullptr;
  InitFn init = nullptr;
  bool sequential = true;
};

// The scheduler: made with the runner, released at unload.
constinit std::atomic<qor::os::WorkerPool*> g_Pool{nullptr};

const Runner& GetRunner() {
  static const Runner runner = [] {
    Runner r;
    r.save = reinterpret_cast<SaveFn>(QORZULDynamicFunction("QORGeometricObjects", "SaveZULOperatorLevelControl"));
    r.init = reinterpret_cast<InitFn>(
        QORZULDynamicFunction("QORGeometricObjects", "InitializeZULOperatorLevelControl"));
    static const int disabled = qor::kernel::IntegerSwitch("QORZULDisableMultithread", 0);
    // A thread maximum of 1 leaves no worker to schedule.
    r.sequential = !r.save || !r.init || disabled == 1 || Private::_NbThreads < 2;
    if (!r.sequential) g_Pool.store(new qor::os::WorkerPool(Private::_NbThreads - 1), std::memory_order_release);
    return r;
  }();
  return runner;
}

// An exception other than a kernel error, kept until the caller raises it.
struct ForeignFailure {
  std::exception_ptr exception;
};

void ReleaseFailure(uint64_t word) {
  const uint64_t address = word & kAddressMask;
  if (address & kForeignTag) delete reinterpret_cast<ForeignFailure*>(address & ~kForeignTag);
  else Flush(reinterpret_cast<QORError*>(address));
}

// The thread whose top-level run holds the workers: a run started by another
// thread meanwhile must not share them, or the first run's end would drain
// records the workers still write for the second.
std::atomic<const void*> g_runOwner{nullptr};
thread_local const char t_runToken = 0;

// Clears the active flag however the run ends; the retired objects and the
// cross-thread frees are dealt with first, when no worker runs any more.
struct ActiveRun {
  ActiveRun() { Private::active.store(true, std::memory_order_seq_cst); }
  ~ActiveRun() {
    ReclaimAllRetired();
    qor::memory::EndOfParallelRun();
    Private::active.store(false, std::memory_order_seq_cst);
    g_runOwner.store(nullptr, std::memory_order_release);
  }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;
};

}  // namespace

struct Task::Access {
  static void ItemDone(Task& t, uint64_t n) {
    const uint64_t before = t._Pending.fetch_sub(n, std::memory_order_acq_rel);
    if (before < n) QORFatalErrorSimple("pending items >= 0", kSource, 240);
    if (before == n) t._Pending.notify_all();
  }

  // The lowest item index wins; the first failure stops the hand-out.
  static void Keep(Task& t, uint64_t item, uint64_t address) {
    if (address & ~kAddressMask) QORFatalErrorSimple("error address < 2^48", kSource, 250);
    const uint64_t index = item < kMaxKeptIndex ? item : kMaxKeptIndex;
    const uint64_t mine = (index << 48) | address;
    uint64_t kept = t._KeptError.load(std::memory_order_acquire);
    for (;;) {
      if (kept && (kept >> 48) < index) {
        ReleaseFailure(mine);
        return;
      }
      if (t._KeptError.compare_exchange_weak(kept, mine, std::memory_order_acq_rel, std::memory_order_acquire))
        break;
    }
    if (kept) {
      ReleaseFailure(kept);
      return;
    }
    const uint64_t next = t._NextItem.fetch_add(t._ItemCount, std::memory_order_acq_rel);
    if (next < t._ItemCount) ItemDone(t, t._ItemCount - next);
  }

  // Never throws: every failure is kept.
  static void ItemLoop(Task& t, bool withContext) noexcept {
    if (withContext) GetRunner().init(t._OperatorLevelContext);
    ZULTkCompatCtx context;
    for (;;) {
      if (t._KeptError.load(std::memory_order_acquire)) break;
      const uint64_t item = t._NextItem.fetch_add(1, std::memory_order_acq_rel);
      if (item >= t._ItemCount) break;
      try {
        t.RunItem(static_cast<uint32_t>(item));
      } catch (QORError::ThrowSmartPtr& caught) {
        if (QORError* e = QORXHContextCxx::CatchBlockProlog(&context, 0, caught)) {
          e->AddRef();
          Flush(e);
          Keep(t, item, reinterpret_cast<uintptr_t>(e));
        } else {
          KeepForeign(t, item);
        }
      } catch (...) {
        KeepForeign(t, item);
      }
      ItemDone(t, 1);
    }
  }

  static void KeepForeign(Task& t, uint64_t item) noexcept {
    auto* f = new (std::nothrow) ForeignFailure{std::current_exception()};
    if (!f) QORFatalErrorSimple("no memory to keep an item's exception", kSource, 260);
    Keep(t, item, reinterpret_cast<uintptr_t>(f) | kForeignTag);
  }

  static void WorkerStart(void* arg) {
    Task& t = *static_cast<Task*>(arg);
    // A thread left without an index would share slot 0: it stays out.
    if (ThreadId::AssignIfNecessary()) ItemLoop(t, true);
    t.Release();
  }

  static void RunItems(Task& t, qor::os::WorkerPool& pool) {
    const uint32_t workers = t._ItemCount < Private::_NbThreads ? t._ItemCount : Private::_NbThreads;
    qor::os::WorkerPool::Batch batch;
    if (workers >= 2) {
      t.AddRef(static_cast<int>(workers - 1));
      pool.Submit(batch, &WorkerStart, &t, workers - 1);
    }
    ItemLoop(t, true);
    for (uint64_t p; (p = t._Pending.load(std::memory_order_acquire)) != 0;)
      t._Pending.wait(p, std::memory_order_acquire);
    // Starts still queued never ran: their references go back here. The
    // others are waited for, so no worker touches the task after the run.
    if (workers >= 2)
      if (const unsigned withdrawn = pool.Wait(batch)) t.Release(static_cast<int>(withdrawn));
  }

  static void RaiseKept(Task& t) {
    const uint64_t kept = t._KeptError.exchange(0, std::memory_order_acq_rel);
    if (!kept) return;
    const uint64_t address = kept & kAddressMask;
    if (address & kForeignTag) {
      auto* f = reinterpret_cast<ForeignFailure*>(address & ~kForeignTag);
      std::exception_ptr e = f->exception;
      delete f;
      std::rethrow_exception(e);
    }
    reinterpret_cast<QORError*>(address)->Throw(kSource, kRaiseLine);
  }
};

Task::Task(uint32_t itemCount) : _ItemCount(itemCount), _Pending(itemCount) {}

Task::~Task() {
  if (const uint64_t kept = _KeptError.load(std::memory_order_acquire)) ReleaseFailure(kept);
}

void Task::ParallelRun() {
  if (_ItemCount == 0) return;
  const Runner& runner = GetRunner();
  qor::os::WorkerPool* pool = g_Pool.load(std::memory_order_acquire);
  if (runner.sequential || !pool) {
    Access::ItemLoop(*this, false);
    Access::RaiseKept(*this);
    return;
  }
  runner.save(_OperatorLevelContext);
  const void* expected = nullptr;
  if (ThreadId::_GetCurrent() != 0 || g_runOwner.load(std::memory_order_acquire) == &t_runToken) {
    Access::RunItems(*this, *pool);  // nested: the run above owns the flag
  } else if (g_runOwner.compare_exchange_strong(expected, &t_runToken, std::memory_order_acq_rel)) {
    ActiveRun run;
    Access::RunItems(*this, *pool);
  } else {
    // Another thread's run holds the workers: this one runs on its caller.
    Access::ItemLoop(*this, false);
  }
  Access::RaiseKept(*this);
}

void ReleaseScheduler() { delete g_Pool.exchange(nullptr, std::memory_order_acq_rel); }

}  // namespace zul::multithread
