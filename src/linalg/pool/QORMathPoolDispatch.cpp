// Work distribution of the math thread pool: range dispatchers, the
// cache-aware column dispatcher, launch sessions and the barrier.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/pool/QORPoolSpin.h"
#include "linalg/pool/QORPoolSystem.h"
#include "platform/os/QOROsThreads.h"

using qor::linalg::pool::Relax;
using qor::linalg::pool::SpinUntil;

namespace {

// The owner's bit of _busy. The manager's move takes another bit and both sides claim only from 0,
// so neither can start while the other holds the word. A one-thread pool keeps this bit set for
// good, which makes every dispatch run on the caller.
constexpr uint64_t kOwnerBusy = 1;

// Rows of the cache-aware split. For a period of P columns and the pattern B
// of its clean columns (bit P-1-j for column j), row B (+4 for P = 4, +20 for
// P = 8) is [c0, L, s0 .. s(L-1)]: the clean columns from column 1 on are
// s0 - c0, then steps s1, s2, ..., s(L-1), s0, s1, ... Patterns that no stride,
// base address and gap produce hold [-1, 0, 1, ...].
struct SequenceTable {
  // 276 = 20 + 256 rows for the largest pattern of P = 8; 10 = c0, L and up to eight steps. The
  // rows for B = 0 stay zero.
  signed char rows[276][10] = {};
};

constexpr bool Producible(int P, int B) {
  // Column j falls into slot (s + j*u) % P and is clean when the slot is below k. For P = 4, u =
  // 1, s = 0, k = 2 gives columns 0 and 1, B = 12; no choice gives B = 10.
  for (int u = 1; u < P; u += 2)
    for (int s = 0; s < P; ++s)
      for (int k = 1; k <= P; ++k) {
        int b = 0;
        for (int j = 0; j < P; ++j)
          if ((s + j * u) % P < k) b |= 1 << (P - 1 - j);
        if (b == B) return true;
      }
  return false;
}

constexpr SequenceTable MakeSequence() {
  SequenceTable t;
  const int periods[3] = {2, 4, 8};
  const int bases[3] = {0, 4, 20};
  for (int pi = 0; pi < 3; ++pi) {
    const int P = periods[pi];
    for (int B = 1; B < (1 << P); ++B) {
      signed char* row = t.rows[bases[pi] + B];
      if (!Producible(P, B)) {
        // L stays 0 here, and that is what sends CacheDispatcher to the plain split.
        row[0] = -1;
        for (int k = 2; k < 10; ++k) row[k] = 1;
        continue;
      }
      // Columns 1..P meet each residue once, so the first inPeriod entries are one full period.
      // For P = 4, B = 12 the list starts 1, 4, 5, 8 and the row becomes [0, 2, 1, 3]: first clean
      // column 1, then steps 3, 1, 3.
      int clean[16] = {};
      int L = 0;
      for (int x = 1; L < 8 + 1 && x <= 2 * P; ++x)
        if (B & (1 << (P - 1 - (x % P)))) clean[L++] = x;
      int inPeriod = 0;
      for (int j = 0; j < P; ++j)
        if (B & (1 << (P - 1 - j))) ++inPeriod;
      const int x1 = clean[0];
      // The step across the period's end, from the last clean column to the first one of the next
      // period; with a single clean column it is P.
      const int s0 = (x1 + P) - clean[inPeriod - 1];
      row[0] = static_cast<signed char>(s0 - x1);
      row[1] = static_cast<signed char>(inPeriod);
      row[2] = static_cast<signed char>(s0);
      for (int k = 1; k < inPeriod; ++k) row[2 + k] = static_cast<signed char>(clean[k] - clean[k - 1]);
    }
  }
  return t;
}

constexpr SequenceTable kSequence = MakeSequence();

}  // namespace

const signed char (&QORMathPoolThread::_Sequence)[276][10] = kSequence.rows;

// Only the pointer is kept, so the object must outlive the dispatch. The other callback form is
// cleared because RunRange tests the method first. PrepareSlots also rewrites slot 0, so set the
// algorithm again after a Launcher session.
void QORMathPoolThread::SetStobAlgo(void* object, QORPoolRangeFunction fn) {
  _slots[0] = object;
  _rangeFn = fn;
  _rangeMethod = nullptr;
}

void QORMathPoolThread::SetStobAlgo(QORBaseComputation* object, QORPoolRangeMethod fn) {
  _slots[0] = object;
  _rangeFn = nullptr;
  _rangeMethod = fn;
}

void QORMathPoolThread::RunRange(int64_t thread, int64_t begin, int64_t end) {
  if (_rangeMethod != nullptr)
    (static_cast<QORBaseComputation*>(_slots[0])->*_rangeMethod)(thread, begin, end);
  else if (_rangeFn != nullptr)
    _rangeFn(_slots[0], thread, begin, end);
}

void QORMathPoolThread::RunLaunch(void* task, int64_t thread, QORPoolLaunchFunction fn,
                                  QORPoolLaunchMethod method) {
  if (method != nullptr)
    (static_cast<QORBaseComputation*>(task)->*method)(thread);
  else if (fn != nullptr)
    fn(task, thread);
}

// Takes the pool for a dispatch or a launch session; false when pool work is
// already running (nested work runs inline). Waits out a move of the manager
// and a wake-up under way.
bool QORMathPoolThread::ClaimForDispatch() {
  for (uint32_t n = 1;; ++n) {
    uint64_t b = _busy.load();
    if (b & kOwnerBusy) return false;
    // A pending wake request holds the claim back: the manager needs _busy at 0 to wake the
    // workers, and a stream of dispatches could otherwise keep it out.
    if (b == 0 && (_wakeRequest.v.load() & 1) == 0 && _busy.compare_exchange_weak(b, kOwnerBusy)) return true;
    Relax();
    if ((n & 0x3FFFu) == 0) qor::os::YieldProcessor();
  }
}

void QORMathPoolThread::PostRange(int64_t worker, int64_t begin, int64_t end, bool asleep) {
  _records[worker].begin = begin;
  _records[worker].end = end;
  // The release store comes after the range, so a worker that sees bit 1 also sees begin and end.
  // A sleeping worker does not watch its state byte and needs the semaphore as well.
  _state[worker].v.store(2, std::memory_order_release);
  if (asleep) _records[worker].semaphore->Post();
}

void QORMathPoolThread::WaitWorker(int64_t worker) {
  // A worker ends with 0 when asleep and 1 when awake; both clear bit 1. A worker that got no task
  // passes at once.
  SpinUntil([&] { return (_state[worker].v.load(std::memory_order_acquire) & 2) == 0; });
}

// Returns 1 when the whole range ran on the caller, 0 when it was split; g is the granule of the
// shares.
int64_t QORMathPoolThread::Dispatch(int64_t n, int64_t g) {
  if (!ClaimForDispatch()) {
    RunRange(0, 0, n);
    return 1;
  }
  _mode = 0;
  // Read after the claim: the manager cannot change the flag while the owner's bit is held.
  const bool asleep = (_asleep.v.load() & 1) != 0;
  const int64_t T = GetNbThreads();
  if (n < 0) n = 0;
  const int64_t q = __atomic_load_n(&_powerOf2, __ATOMIC_RELAXED)
                        ? ((n >> __atomic_load_n(&_logThreadCount, __ATOMIC_RELAXED)) / g) * g
                        : (n / T) / g * g;
  // r is at most T*g - 1, so e is at most T - 1 and the caller always keeps an index. For n = 46,
  // T = 4, g = 8: q = 8, r = 14, e = 1, f = 6; the ranges are [0,14), [14,22), [22,30) and the
  // caller's [30,46).
  const int64_t r = n - T * q, e = r / g, f = r % g;
  // Ranges are cut from 0 upward and go to the threads from T-1 downward; the
  // extra granules go to the highest threads and to the caller, who runs last.
  int64_t t = T - 1, begin = 0, share = -1;
  if (e >= 1) {
    for (int64_t k = 0; k < e - 1; ++k, --t, begin += q + g) PostRange(t, begin, begin + q + g, asleep);
    share = q + g;
  }
  if (f > 0) {
    if (share >= 0) {
      PostRange(t, begin, begin + q + f, asleep);
      --t;
      begin += q + f;
    } else {
      share = q + f;
    }
  }
  if (q > 0) {
    for (; t >= 1; --t, begin += q) PostRange(t, begin, begin + q, asleep);
    if (share < 0) share = q;
  }
  // Not always 0: with n = 20, T = 4, g = 8, q is 0, workers 3 and 2 take [0,8) and [8,12), and
  // the caller runs [12,20) as thread 1. Share stays -1 for n = 0 and nothing runs.
  const int64_t callerIndex = t;
  if (share > 0) RunRange(callerIndex, begin, begin + share);
  for (int64_t w = T - 1; w > callerIndex; --w) WaitWorker(w);
  // Released only after the waits, or the manager could move workers that still run a range.
  _busy.fetch_and(~kOwnerBusy);
  return 0;
}

// The granules make 16 bytes of elements of 1, 2, 4, 8 and 16 bytes.
int64_t QORMathPoolThread::ByteDispatcher(int64_t n) { return Dispatch(n, 16); }
int64_t QORMathPoolThread::WordDispatcher(int64_t n) { return Dispatch(n, 8); }
int64_t QORMathPoolThread::DwordDispatcher(int64_t n) { return Dispatch(n, 4); }
int64_t QORMathPoolThread::QwordDispatcher(int64_t n) { return Dispatch(n, 2); }
int64_t QORMathPoolThread::OwordDispatcher(int64_t n) { return Dispatch(n, 1); }

int64_t QORMathPoolThread::CacheDispatcher(int64_t n, double* first, int64_t stride, int64_t gap) {
  const int64_t T = GetNbThreads();
  if (T - 1 < 1 || (_busy.load() & kOwnerBusy)) {
    RunRange(0, 0, n);
    return 1;
  }
  // The stride is in bytes. P is the number of columns after which the offset in a 64-byte line
  // repeats: a stride of 16 gives kappa = 2, P = 4.
  const uint64_t a = uint64_t(stride) & ~uint64_t(7);
  int kappa = 0;
  for (uint64_t mask = 63; (a & mask) != 0; mask >>= 1) ++kappa;
  if (kappa > 3) kappa = 3;
  const int P = 1 << kappa;
  int B = 0;
  for (int j = 0; j < P; ++j) {
    const uint64_t c = uintptr_t(first) + uint64_t(j) * a;
    // c + ~gap is c - gap - 1, the last byte before the gap. Column j is clean when that byte lies
    // in another 64-byte line, so a cut there splits no line between two threads.
    if ((((c + ~uint64_t(gap)) ^ c) >> 6) != 0) B |= 1 << (P - 1 - j);
  }
  if (kappa == 0 || B == 0) return QwordDispatcher(n);
  const signed char* row = kSequence.rows[(P == 2 ? 0 : P == 4 ? 4 : 20) + B];
  const int64_t L = row[1];
  const int64_t d = int64_t(row[2]) - int64_t(row[0]);
  if (L <= 0 || n < d) return QwordDispatcher(n);
  const int64_t span = T * P;
  // q is a whole number of periods, so adding it to a clean cut gives a clean cut. With n = 50, T
  // = 4, P = 4, B = 8: d = 4, q = 8, rem = 18, s = 5, and the cuts fall at 12, 24 and 36.
  const int64_t q = P * ((n - d) / span);
  const int64_t rem = n - T * q;
  const int64_t s = (rem + T - 1) / T;
  int64_t R = T * s;
  int64_t remaining = rem - d;

  // Claimed only after the fallbacks above, since QwordDispatcher makes its own claim and would
  // run inline under this one.
  if (!ClaimForDispatch()) {
    RunRange(0, 0, n);
    return 1;
  }
  _mode = 0;
  const bool asleep = (_asleep.v.load() & 1) != 0;
  // The index starts at 1 because d has already used up step s0.
  int64_t begin = 0, index = 1;
  for (int64_t j = T - 1; j >= 1; --j) {
    int64_t acc = (j == T - 1) ? d : 0;
    while (acc < s) {
      if (index >= L) index = 0;
      const int64_t c = row[2 + index];
      // Stops short when the next step would overshoot the target s by at least as much as
      // stopping undershoots it, provided the columns left are fewer than R, the targets of thread
      // j and those after it.
      if ((2 * (s - acc) <= c && remaining < R) || remaining < c) break;
      acc += c;
      remaining -= c;
      index += 1;
    }
    const int64_t end = begin + q + acc;
    if (end > begin) {
      PostRange(j, begin, end, asleep);
      begin = end;
    }
    R -= s;
  }
  if (n > begin) RunRange(0, begin, n);
  for (int64_t w = T - 1; w >= 1; --w) WaitWorker(w);
  _busy.fetch_and(~kOwnerBusy);
  return 0;
}

void QORMathPoolThread::ListInit() {
  // Node 0 heads a circular list of busy workers, so linking and unlinking need no empty case.
  _busyNext[0] = _busyPrev[0] = 0;
  _freeCount = _MaxThreads > 1 ? _MaxThreads - 1 : 0;
  for (int64_t k = 0; k < _freeCount; ++k) _freeStack[k] = k + 1;
}

// Frees up to k finished workers, oldest launch first, without waiting for those still running.
void QORMathPoolThread::Menage(uint64_t k) {
  uint64_t freed = 0;
  for (int64_t t = _busyNext[0]; t != 0 && freed < k;) {
    const int64_t next = _busyNext[t];
    if ((_state[t].v.load(std::memory_order_acquire) & 2) == 0) {
      _busyNext[_busyPrev[t]] = next;
      _busyPrev[next] = _busyPrev[t];
      _freeStack[_freeCount++] = t;
      ++freed;
    }
    t = next;
  }
}

// Needs a free worker. The object is copied bytewise, so the caller may reuse it on return. No
// semaphore is posted: the task relies on a worker that is awake and spinning.
bool QORMathPoolThread::Rajout(void* object, uint64_t size) {
  const int64_t t = _freeStack[_freeCount - 1];
  if (_mode == 2) {
    QORMathPoolThreadRecord& r = _records[t];
    if (r.taskCapacity < size) {
      const uint64_t want = (size + 4095) & ~uint64_t(4095);
      if (want < size) return false;
      void* grown = std::realloc(r.taskBuffer, want);
      if (grown == nullptr) return false;
      r.taskBuffer = grown;
      r.taskCapacity = want;
    }
    _slots[t] = r.taskBuffer;
  }
  // Popped only once the buffer is large enough; a failed growth leaves the worker free and its
  // old buffer in place.
  --_freeCount;
  std::memcpy(_slots[t], object, size);
  _state[t].v.store(2, std::memory_order_release);
  const int64_t tail = _busyPrev[0];
  _busyNext[tail] = t;
  _busyPrev[t] = tail;
  _busyNext[t] = 0;
  _busyPrev[0] = t;
  return true;
}

// Launch slots are laid out for every worker of the pool, whatever the thread
// count of the next dispatch: the free stack hands out any of them.
bool QORMathPoolThread::PrepareSlots(uint64_t size) {
  const uint64_t T = uint64_t(_MaxThreads);
  const uint64_t limit = std::numeric_limits<uint64_t>::max();
  // Keeps (size + 64) * T + 64 and its rounding up to 4096 from wrapping.
  if (size > (limit - 64 - 4095) / T - 64) return false;
  const uint64_t needed = (size + 64) * T + 64;
  if (_taskCapacity < needed) {
    const uint64_t want = (needed + 4095) & ~uint64_t(4095);
    void* grown = std::realloc(_taskBuffer, want);
    if (grown == nullptr) return false;
    _taskBuffer = static_cast<unsigned char*>(grown);
    _taskCapacity = want;
  }
  // The 64 bytes between tasks keep two of them off one 64-byte line. For size 100 the slots start
  // at 64, 228, 392 and so on.
  for (uint64_t t = 0; t < T; ++t) _slots[t] = _taskBuffer + 64 + t * (size + 64);
  _slotSize = size;
  _slotStride = size + 64;
  return true;
}

bool QORMathPoolThread::Hand(void* object, uint64_t size, QORPoolLaunchFunction fn, QORPoolLaunchMethod method) {
  const int64_t t = _freeStack[_freeCount - 1];
  // Written before Rajout, which takes the same top worker and publishes the task with its release
  // store.
  _launchFn[t] = fn;
  _launchMethod[t] = method;
  return Rajout(object, size);
}

// Mode 1 copies tasks into equal shared slots, mode 2 into a buffer grown per worker. Returns 1
// when the task ran outside a session; 0 means the session is open, even if the caller ran this
// task itself.
int64_t QORMathPoolThread::Launch(void* object, uint64_t size, int64_t mode, QORPoolLaunchFunction fn,
                                  QORPoolLaunchMethod method) {
  if (_busy.load() & kOwnerBusy) {
    // A session of the same kind goes on; anything else runs here.
    if (_mode != mode || _session == 0 || (mode == 1 && size > _slotSize)) {
      RunLaunch(object, 0, fn, method);
      return 1;
    }
  } else {
    // The wake-up comes before the claim, because the manager cannot wake the pool while the owner
    // holds _busy.
    if (QORTestDateAndInc(&_uses.value, 0, __atomic_load_n(&_deadline.value, __ATOMIC_SEQ_CST)) == 1 &&
        _MaxThreads > 1)
      RougeOrange();
    if ((mode == 1 && !PrepareSlots(size)) || !ClaimForDispatch()) {
      // Gives back the use counted above, as no Barrier will follow for it.
      ReturnToRed();
      RunLaunch(object, 0, fn, method);
      return 1;
    }
    _mode = mode;
    _session = 1;
  }
  if (_freeCount > 0) {
    if (!Hand(object, size, fn, method)) RunLaunch(object, 0, fn, method);
    Menage(1);
  } else {
    Menage(2);
    if (_freeCount > 0) {
      if (!Hand(object, size, fn, method)) RunLaunch(object, 0, fn, method);
    } else {
      // With every worker busy the caller does the task instead of waiting, then collects up to 16
      // finished workers.
      RunLaunch(object, 0, fn, method);
      Menage(16);
    }
  }
  return 0;
}

int64_t QORMathPoolThread::Launcher(void* object, uint64_t size, QORPoolLaunchFunction fn) {
  return Launch(object, size, 1, fn, nullptr);
}
int64_t QORMathPoolThread::Launcher(QORBaseComputation* object, uint64_t size, QORPoolLaunchMethod fn) {
  return Launch(object, size, 1, nullptr, fn);
}
int64_t QORMathPoolThread::VarLauncher(void* object, uint64_t size, QORPoolLaunchFunction fn) {
  return Launch(object, size, 2, fn, nullptr);
}
int64_t QORMathPoolThread::VarLauncher(QORBaseComputation* object, uint64_t size, QORPoolLaunchMethod fn) {
  return Launch(object, size, 2, nullptr, fn);
}

void QORMathPoolThread::Barrier() {
  if (_mode == 0) {
    // No session: the busy flag is held only by a dispatch, which has ended
    // unless this runs inside one; either way it is not this barrier's to clear.
    _session = 0;
    _mode = 0;
    return;
  }
  // The lists can be reset before the waits: only the launching side uses them, and the waits go
  // by state bytes. _mode is cleared last because workers read it to tell a launch from a range.
  ListInit();
  for (int64_t w = _MaxThreads - 1; w >= 1; --w) WaitWorker(w);
  ReturnToRed();
  if (_MaxThreads > 1) _busy.fetch_and(~kOwnerBusy);
  _session = 0;
  _mode = 0;
}

int QORMathPoolThread::IsInParallel() {
  // Must come first: a pool made for one thread has no _records. The answer 1 means that a
  // dispatch would gain nothing, also on a thread that does not own the pool.
  if (_MaxThreads <= 1) return 1;
  if (!qor::os::SameThread(qor::os::CurrentThread(), _records[0].thread)) return 1;
  if (GetNbThreads() <= 1) return 1;
  if (_busy.load() & kOwnerBusy) return 1;
  return qor::os::OmpInParallel() ? 1 : 0;
}

// An OpenMP number other than 0 wins. The owner gets 0 even while Dispatch runs its share under a
// higher index.
int QORMathPoolThread::RetrieveTid() {
  const int omp = qor::os::OmpThreadNum();
  if (omp != 0) return omp;
  if (GetNbThreads() <= 1 || _MaxThreads <= 1) return 0;
  const uintptr_t self = qor::os::CurrentThread();
  for (int64_t j = _MaxThreads - 1; j >= 1; --j)
    if (_records[j].started && qor::os::SameThread(self, _records[j].thread)) return int(j);
  return 0;
}

void QORMathPoolThread::SetLogThreads(int64_t k) {
  // k = _LogMax goes to the reset, which uses all threads: with _MaxThreads 6 and _LogMax 2, k = 1
  // gives 2 threads and k = 2 gives 6.
  if (k >= 0 && k < _LogMax)
    UseThreads(int64_t(1) << k, k, 1);
  else
    ResetMaxThreads();
}

void QORMathPoolThread::ResetMaxThreads() { UseThreads(_MaxThreads, _LogMax, _IsMaxPowerOf2); }
