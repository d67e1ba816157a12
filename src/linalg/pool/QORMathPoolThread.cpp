// The math thread pool: creation, the worker and manager threads, the
// awake/asleep protocol, calibration and priorities.
//
// Workers are asleep on their semaphores or awake, spinning on their state
// bytes; the manager moves them between the two. A dispatch of the owner and a
// move of the manager exclude each other through the busy word, so the manager
// never puts a worker to sleep under a posted task.
#include "QORMathematics/QORMathPoolThread.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "QORMathematics/QORCpuQuery.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/cpu/QORFloatMode.h"
#include "linalg/cpu/QORTimeStamp.h"
#include "linalg/pool/QORPoolSpin.h"
#include "linalg/pool/QORPoolSystem.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/os/QOROsAffinity.h"
#include "platform/os/QOROsProcess.h"
#include "platform/os/QOROsThreads.h"

using qor::linalg::pool::Relax;
using qor::linalg::pool::SpinDelay;
using qor::linalg::pool::SpinUntil;

int64_t QORMathPoolThread::_MaxThreads = 1;
int64_t QORMathPoolThread::_Cores = 1;
int64_t QORMathPoolThread::_LogiProcs = 1;
int64_t QORMathPoolThread::_IsHyperThread = 0;
int64_t QORMathPoolThread::_LogMax = 0;
int64_t QORMathPoolThread::_IsMaxPowerOf2 = 1;
FILE* QORMathPoolThread::_Sortie = nullptr;  // standard output until replaced

namespace {

constexpr uint64_t kOwnerBusy = 1;
constexpr uint64_t kManagerMove = 2;
constexpr int kManagerPeriodMs = 400;
constexpr size_t kManagerStack = 64 * 1024;  // 4 KiB is below what pthreads accept

// glibc carves each thread's static TLS out of its stack: a process with a
// large TLS segment (OpenBLAS has 60 KiB) cannot start a 64 KiB thread. The
// manager's stack gets the segments of the loaded modules on top.
size_t ManagerStack() {
  return kManagerStack + (qor::os::StaticTlsBytes() + 4095) / 4096 * 4096;
}

int64_t g_ownerCore = 0;
std::atomic<uint8_t> g_ping{0};
std::atomic<uint8_t> g_done{0};

inline void SetBit(std::atomic<uint64_t>& w) { w.fetch_or(1); }
inline void ClearBit(std::atomic<uint64_t>& w) { w.fetch_and(~uint64_t(1)); }
inline bool BitSet(const std::atomic<uint64_t>& w) { return (w.load() & 1) != 0; }

}  // namespace

namespace qor::linalg::pool {

// "OMP_NUM_THREADS" as an unsigned decimal, surrounding blanks allowed;
// anything else, and 0, gives one thread. Large values saturate.
int64_t ParseThreadCount(const char* text) {
  if (text == nullptr) return 1;
  const char* s = text;
  while (*s == ' ' || *s == '\t' || *s == '\n') ++s;
  if (*s < '0' || *s > '9') return 1;
  uint64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) v = std::min<uint64_t>(v * 10 + uint64_t(*s - '0'), UINT32_MAX);
  while (*s == ' ' || *s == '\t' || *s == '\n') ++s;
  if (*s != '\0' || v == 0) return 1;
  return int64_t(v);
}

}  // namespace qor::linalg::pool

QOR_EXTERN_C void QORBestTimeMeasure(uint64_t t, uint64_t* best) {
  if (t < best[0]) {
    best[2] = best[1];
    best[1] = best[0];
    best[0] = t;
  } else if (t < best[1]) {
    best[2] = best[1];
    best[1] = t;
  } else if (t < best[2]) {
    best[2] = t;
  }
}

FILE* QORMathPoolThread::GetSortie() { return _Sortie != nullptr ? _Sortie : stdout; }
void QORMathPoolThread::SetSortie(FILE* stream) { _Sortie = stream; }

// Set by the owner only, but any thread may ask for the count (IsInParallel,
// RetrieveTid, GetNbThreads): relaxed atomic words, since nothing else is
// published through them.
void QORMathPoolThread::UseThreads(int64_t count, int64_t log, int64_t powerOf2) {
  __atomic_store_n(&_threadCount, count, __ATOMIC_RELAXED);
  __atomic_store_n(&_logThreadCount, log, __ATOMIC_RELAXED);
  __atomic_store_n(&_powerOf2, powerOf2, __ATOMIC_RELAXED);
}

QORMathPoolThread::QORMathPoolThread() {
  QORInitIsAmd();
  _MaxThreads = qor::linalg::pool::ParseThreadCount(QORGetEnv("OMP_NUM_THREADS"));
  {
    QORCpuQuery query;
    _Cores = std::max<int64_t>(1, query.GetCores());
    _LogiProcs = query.GetLogiProcs();
    _IsHyperThread = query.GetHyperThreading() == 1 ? 1 : 0;
  }
  _MaxThreads = std::min<int64_t>({_MaxThreads, _Cores, 64});
  _LogMax = QORLeading1Bit64(uint64_t(_MaxThreads), 0xFFFFFFFF00000000ull);
  _IsMaxPowerOf2 = (_MaxThreads == (int64_t(1) << _LogMax)) ? 1 : 0;
  UseThreads(_MaxThreads, _LogMax, _IsMaxPowerOf2);
  _asleep.v.store(1);
  if (_MaxThreads > 1) {
    _recordCount = _MaxThreads + 1;
    _records = new QORMathPoolThreadRecord[size_t(_recordCount)];
    for (int64_t i = 0; i <= _MaxThreads; ++i) {
      _records[i].index = i;
      _records[i].pool = this;
    }
  }
  const uint64_t speed = QORCpuSpeed();
  _tickRate = speed != 0 ? int64_t(speed) : 4000000;
  ListInit();
  _handshake.word = 1;
  _priorityBoost = 1;
}

QORMathPoolThread* QORMathPoolThread::Get() {
  // Made once, never destroyed: the threads live until the process ends. A
  // making that runs out of memory leaves nothing behind (its threads are
  // joined) and throws; the next Get tries again.
  static QORMathPoolThread* const pool = [] {
    std::unique_ptr<QORMathPoolThread> p(new QORMathPoolThread);
    p->Init();
    if (_MaxThreads > 1) {
      for (int k = 0; k < 125000; ++k) SpinDelay();
      p->Etalon();
    }
    return p.release();
  }();
  return pool;
}

QORMathPoolThread* qor::linalg::pool::TryGetPool() noexcept {
  try {
    return QORMathPoolThread::Get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

void StartOnThread(QORMathPoolThreadRecord* rec) {
  // New threads inherit the creator's floating-point mode on Linux; pool
  // threads start from the default one, as threads of the original platform do.
  _mm_setcsr(qor::linalg::kDefaultMxcsr);
  if (rec->cpu >= 0) qor::os::PinCurrentThread(rec->cpu);
  rec->threadId = qor::os::CurrentThreadId();
  qor::os::SetNice(rec->threadId, rec->basePriority);
  __atomic_store_n(&rec->started, true, __ATOMIC_RELEASE);
}

}  // namespace

void* QORMathPoolThread::WorkerMain(void* arg) {
  auto* rec = static_cast<QORMathPoolThreadRecord*>(arg);
  StartOnThread(rec);
  rec->pool->WorkerLoop(rec->index);
  return nullptr;
}

void* QORMathPoolThread::ManagerMain(void* arg) {
  auto* rec = static_cast<QORMathPoolThreadRecord*>(arg);
  StartOnThread(rec);
  rec->pool->ManagerLoop();
  return nullptr;
}

void QORMathPoolThread::Init() {
  if (_MaxThreads < 2) {
    _busy.store(kOwnerBusy);  // every dispatch runs on the caller
    return;
  }
  QORMathPoolThreadRecord& owner = _records[0];
  owner.basePriority = qor::os::CurrentNice();
  owner.raisedPriority = owner.basePriority - 1;
  owner.thread = qor::os::CurrentThread();
  owner.threadId = qor::os::CurrentThreadId();
  owner.started = true;

  // Pool core c is the c-th processor the process may use (one per core with
  // hyper-threading); the owner keeps its own mask and leaves the highest core,
  // h, to itself.
  const std::vector<int> cores = qor::linalg::pool::PoolProcessors(_IsHyperThread == 1);
  if (cores.size() >= 2) g_ownerCore = int64_t(cores.size()) - 1;
  const int64_t h = g_ownerCore;
  auto cpuOf = [&](int64_t c) { return cores.empty() ? -1 : cores[size_t(c) % cores.size()]; };

  auto start = [&](int64_t i, size_t stack, void* (*entry)(void*)) {
    QORMathPoolThreadRecord& r = _records[i];
    r.semaphore = new (std::nothrow) QORBinarySemaphore;
    if (r.semaphore == nullptr) return false;
    r.basePriority = owner.basePriority;
    r.raisedPriority = owner.basePriority - 1;
    uintptr_t t = 0;
    if (!qor::os::StartThread(&t, stack, entry, &r)) {
      delete r.semaphore;
      r.semaphore = nullptr;
      return false;
    }
    r.thread = t;
    SpinUntil([&] { return __atomic_load_n(&r.started, __ATOMIC_ACQUIRE); });
    return true;
  };

  // A thread (or its semaphore) that cannot be made lowers the thread count:
  // a task posted to a missing worker would never complete.
  int64_t made = 1;
  for (int64_t i = 1; i < _MaxThreads; ++i) {
    _records[i].cpu = cpuOf(i <= h ? i - 1 : i);
    if (!start(i, 0, &WorkerMain)) break;
    made = i + 1;
  }
  const int64_t wanted = _MaxThreads;
  _MaxThreads = made;
  _records[made].cpu = cpuOf(h == 1 ? 0 : 1);
  _records[made].index = made;
  // The default stack is the last resort: a pool without its manager would
  // run on one thread.
  if (made < 2 || !(start(made, ManagerStack(), &ManagerMain) || start(made, 0, &ManagerMain))) {
    Stop();
    _MaxThreads = 1;
  }
  if (_MaxThreads != wanted) {
    _LogMax = QORLeading1Bit64(uint64_t(_MaxThreads), 0xFFFFFFFF00000000ull);
    _IsMaxPowerOf2 = (_MaxThreads == (int64_t(1) << _LogMax)) ? 1 : 0;
    UseThreads(_MaxThreads, _LogMax, _IsMaxPowerOf2);
    ListInit();
    if (_MaxThreads < 2) {
      _busy.store(kOwnerBusy);
      return;
    }
  }
  g_ping.store(1);
}

// Ends every thread that was started and joins it (the sound replacement for
// killing threads, which Linux does not offer).
void QORMathPoolThread::Stop() {
  _stop.store(true);
  for (int64_t i = 1; i < _recordCount; ++i) {
    QORMathPoolThreadRecord& r = _records[i];
    if (!r.started) continue;
    r.semaphore->Post();
    qor::os::JoinThread(r.thread);
    r.started = false;
  }
}

QORMathPoolThread::~QORMathPoolThread() {
  if (_records != nullptr) {
    qor::os::SetNice(_records[0].threadId, _records[0].basePriority);
    Stop();
    for (int64_t i = 0; i < _recordCount; ++i) {
      delete _records[i].semaphore;
      std::free(_records[i].taskBuffer);
    }
    delete[] _records;
  }
  std::free(_taskBuffer);
}

void QORMathPoolThread::WorkerLoop(int64_t i) {
  QORMathPoolThreadRecord& rec = _records[i];
  if (i == 1) {
    // Worker 1 answers the owner's calibration, plain then delayed.
    for (int delayed = 0; delayed < 2; ++delayed) {
      const uint64_t keepOn = delayed ? 2 : 1;
      for (;;) {
        SpinUntil([&] { return (g_ping.load() & 1) == 0 || _stop.load(); });
        if (_stop.load()) return;
        if (delayed) SpinDelay();
        g_ping.store(1);
        if ((__atomic_load_n(&_handshake.word, __ATOMIC_SEQ_CST) & keepOn) == 0) break;
      }
      g_done.store(1);
    }
  }
  for (;;) {
    rec.semaphore->Wait();
    if (_stop.load()) return;
    if (_asleep.v.load() & 1) {
      // A task posted to the sleeping pool: run it once.
      if (_mode != 0)
        RunLaunch(_slots[i], i, _launchFn[i], _launchMethod[i]);
      else
        RunRange(i, rec.begin, rec.end);
      _state[i].v.store(0, std::memory_order_release);
    } else {
      HotLoop(i);
      if (_stop.load()) return;
    }
  }
}

void QORMathPoolThread::HotLoop(int64_t i) {
  QORMathPoolThreadRecord& rec = _records[i];
  for (;;) {
    uint8_t s = 0;
    SpinUntil([&] {
      s = _state[i].v.load(std::memory_order_acquire);
      return (s & 1) == 0 || _stop.load(std::memory_order_relaxed);
    });
    if (_stop.load()) return;
    if ((s & 2) == 0) {
      // The manager puts the pool to sleep: acknowledge and go back to the semaphore.
      _state[i].v.store(1, std::memory_order_release);
      return;
    }
    if (_mode > 0)
      RunLaunch(_slots[i], i, _launchFn[i], _launchMethod[i]);
    else
      RunRange(i, rec.begin, rec.end);
    _state[i].v.store(1, std::memory_order_release);
  }
}

void QORMathPoolThread::GiveAllPriorities(bool raised) {
  if (_MaxThreads <= 1) return;
  for (int64_t i = _MaxThreads; i >= 0; --i)
    qor::os::SetNice(_records[i].threadId,
                               raised ? _records[i].raisedPriority : _records[i].basePriority);
}

void QORMathPoolThread::ManagerLoop() {
  const int64_t T = _MaxThreads;
  QORBinarySemaphore& sem = *_records[T].semaphore;
  for (;;) {
    sem.Wait();
    if (_stop.load()) return;
    // Wake: wait for a dispatch that runs on the sleeping pool to finish.
    for (uint64_t free = 0; !_busy.compare_exchange_weak(free, kManagerMove); free = 0) {
      if (_stop.load()) return;
      Relax();
      qor::os::YieldProcessor();
    }
    if (_priorityBoost) GiveAllPriorities(true);
    for (int64_t w = T - 1; w >= 1; --w) _state[w].v.store(1, std::memory_order_release);
    SetBit(_managerBusy.v);
    _asleep.v.store(0);
    ClearBit(_wakeRequest.v);
    for (int64_t w = T - 1; w >= 1; --w) _records[w].semaphore->Post();
    _busy.fetch_and(~kManagerMove);

    for (;;) {
      ClearBit(_wakeRequest.v);
      ClearBit(_managerBusy.v);
      ClearBit(_recentRelease.v);
      QORArmDeadline(&_deadline.value, _tickRate);  // now + 125 ms
      const bool posted = sem.WaitFor(kManagerPeriodMs);
      SetBit(_managerBusy.v);
      if (_stop.load()) return;
      if (posted) continue;
      if (__atomic_load_n(&_uses.value, __ATOMIC_SEQ_CST) != 0) continue;
      if (BitSet(_recentRelease.v)) continue;
      uint64_t free = 0;
      if (!_busy.compare_exchange_strong(free, kManagerMove)) continue;  // pool work runs: not quiet
      if (__atomic_load_n(&_uses.value, __ATOMIC_SEQ_CST) != 0) {
        _busy.fetch_and(~kManagerMove);
        continue;
      }
      // Sleep: every worker leaves its spinning loop before the flag says so.
      for (int64_t w = T - 1; w >= 1; --w) _state[w].v.store(0, std::memory_order_release);
      for (int64_t w = T - 1; w >= 1; --w)
        SpinUntil([&] { return _state[w].v.load(std::memory_order_acquire) == 1 || _stop.load(); });
      _asleep.v.store(1);
      ClearBit(_managerBusy.v);
      if (_priorityBoost) GiveAllPriorities(false);
      _busy.fetch_and(~kManagerMove);
      break;
    }
  }
}

void QORMathPoolThread::RougeOrange() {
  SpinUntil([&] { return !BitSet(_managerBusy.v); });
  if (_asleep.v.load() & 1) {
    SetBit(_wakeRequest.v);
    _records[_MaxThreads].semaphore->Post();
    // Inside pool work the manager waits for that work to end: do not wait for it here.
    if (_busy.load() & kOwnerBusy) return;
    SpinUntil([&] { return (_asleep.v.load() & 1) == 0; });
  } else {
    _records[_MaxThreads].semaphore->Post();
  }
}

void QORMathPoolThread::RetourAuRouge() {
  SetBit(_recentRelease.v);
  SpinUntil([&] { return !BitSet(_managerBusy.v); });
  if (_asleep.v.load() & 1)
    QORArmDeadline(&_deadline.value, 0);
  else
    _records[_MaxThreads].semaphore->Post();
}

int QORMathPoolThread::RedOrange() {
  if (QORTestDateAndInc(&_uses.value, 0, __atomic_load_n(&_deadline.value, __ATOMIC_SEQ_CST)) == 1 &&
      GetNbThreads() > 1 && _MaxThreads > 1)
    RougeOrange();
  return 0;
}

int QORMathPoolThread::ReturnToRed() {
  const int64_t r = QORTestDateAndDec(&_uses.value, 0, __atomic_load_n(&_deadline.value, __ATOMIC_SEQ_CST));
  if (r > 0 && GetNbThreads() > 1 && _MaxThreads > 1) RetourAuRouge();
  return int(r);
}

void QORMathPoolThread::BetterPriority() {
  _priorityBoost = 1;
  GiveAllPriorities(true);
}

void QORMathPoolThread::NormalPriority() {
  _priorityBoost = 0;
  GiveAllPriorities(false);
}

// Waits for the workers, then gives back every use still held so that the
// pool falls asleep.
void QORMathPoolThread::Cleaner() {
  for (int64_t w = _MaxThreads - 1; w >= 1; --w) WaitWorker(w);
  if (_MaxThreads <= 1) return;
  while (__atomic_load_n(&_uses.value, __ATOMIC_SEQ_CST) != 0) ReturnToRed();
}

// Hand-over latency between the owner and worker 1, plain and delayed.
void QORMathPoolThread::Etalon() {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  auto measure = [](auto&& body) {
    const uint64_t t0 = qor::linalg::TimeStamp();
    body();
    return uint64_t(uint32_t((qor::linalg::TimeStamp() - t0) >> 9));
  };
  uint64_t ref[2] = {}, shake[2] = {};
  for (int m = 0; m < 2; ++m) {
    uint64_t bestRef[3] = {kMax, kMax, kMax}, bestShake[3] = {kMax, kMax, kMax};
    for (int k = 0; k < 8; ++k)
      QORBestTimeMeasure(measure([m] {
                           if (m == 0) {
                             qor::linalg::pool::CountDown(256);
                           } else {
                             for (int c = 0; c < 256; ++c) SpinDelay(), SpinDelay();
                           }
                         }),
                         bestRef);
    for (int k = 0; k < 8; ++k)
      QORBestTimeMeasure(measure([m] {
                           for (int c = 0; c < 256; ++c) {
                             g_ping.store(2);
                             if (m == 1) SpinDelay();
                             SpinUntil([] { return (g_ping.load() & 2) == 0; });
                             if (m == 1) SpinDelay();
                           }
                         }),
                         bestShake);
    ref[m] = bestRef[2];
    shake[m] = bestShake[2];
    __atomic_store_n(&_handshake.word, m == 0 ? 2 : 0, __ATOMIC_SEQ_CST);
    g_ping.store(0);
    SpinUntil([] { return g_done.load() != 0; });
    g_done.store(0);
  }
  _handOverLatency = int64_t(shake[0]) - int64_t(ref[0]);
  _delayedHandOverLatency = int64_t(shake[1]) - int64_t(ref[1]);
  if (_delayedHandOverLatency < 0) _delayedHandOverLatency = 1;
  _emptyLoop = int64_t(ref[0]);
}
