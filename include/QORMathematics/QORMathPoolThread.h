// The math thread pool: one process-wide pool of pinned worker threads on
// which the dense linear algebra splits large problems. Made by the first
// QORMathPoolThread::Get and never torn down. Only the thread that made it
// (the owner) hands out work; work handed out from inside pool work runs inline.
#ifndef QORMathematics_QORMathPoolThread_h
#define QORMathematics_QORMathPoolThread_h

#include <atomic>
#include <cstdio>

#include "QORMathematics/QORBase.h"

// Base of the callers' computation objects (other libraries derive from it).
class QORBaseComputation {};

// Range function: called with disjoint [begin, end) ranges; the thread index is
// unique within one dispatch.
typedef void (*QORPoolRangeFunction)(void* object, int64_t thread, int64_t begin, int64_t end);
typedef void (QORBaseComputation::*QORPoolRangeMethod)(int64_t thread, int64_t begin, int64_t end);
// Launch function: called on a byte copy of the task object.
typedef void (*QORPoolLaunchFunction)(void* task, int64_t thread);
typedef void (QORBaseComputation::*QORPoolLaunchMethod)(int64_t thread);

class QORBinarySemaphore;
class QORMathPoolThread;

struct QORMathPoolThreadRecord {
  uintptr_t thread = 0;              // pthread handle
  QORBinarySemaphore* semaphore = nullptr;  // none for the owner
  int32_t threadId = 0;              // kernel thread id
  void* taskBuffer = nullptr;        // VarLauncher copies
  uint64_t taskCapacity = 0;
  int64_t index = 0;                 // 0 owner, 1..T-1 workers, T manager
  int64_t begin = -1, end = -1;      // range written by the dispatchers
  int basePriority = 0, raisedPriority = 0;  // nice values; raised is one step higher
  int cpu = -1;                      // processor the thread is pinned to, -1 when unpinned
  bool started = false;
  QORMathPoolThread* pool = nullptr;
};

class QOR_API QORMathPoolThread {
 public:
  static QORMathPoolThread* Get();
  QORMathPoolThread();
  ~QORMathPoolThread();
  // The pool owns live threads: a member-wise copy would tear them down twice.
  QORMathPoolThread(const QORMathPoolThread&) = delete;
  QORMathPoolThread& operator=(const QORMathPoolThread&) = delete;

  // Pool uses: the first use after a quiet period wakes the workers; 400 ms
  // after the last activity they go back to sleep.
  int RedOrange();
  int ReturnToRed();
  void BetterPriority();
  void NormalPriority();
  void Cleaner();

  int GetMaxThreads() const { return int(_MaxThreads); }
  // Threads of the next dispatch; any thread may ask.
  int GetNbThreads() const { return int(__atomic_load_n(&_threadCount, __ATOMIC_RELAXED)); }
  int GetCommutWrite() const { return int(_handOverLatency); }
  int GetVoid() const { return int(_emptyLoop); }
  volatile uint64_t* GetPThreadCase() { return &_handshake.word; }
  static FILE* GetSortie();
  static void SetSortie(FILE* stream);

  // Work distribution.
  void SetStobAlgo(void* object, QORPoolRangeFunction fn);
  void SetStobAlgo(QORBaseComputation* object, QORPoolRangeMethod fn);
  int64_t ByteDispatcher(int64_t n);   // granule 16
  int64_t WordDispatcher(int64_t n);   // 8
  int64_t DwordDispatcher(int64_t n);  // 4
  int64_t QwordDispatcher(int64_t n);  // 2
  int64_t OwordDispatcher(int64_t n);  // 1
  // Columns cut on 64-byte line boundaries: stride and gap in bytes.
  int64_t CacheDispatcher(int64_t n, double* firstColumn, int64_t stride, int64_t gap);
  int64_t Launcher(void* object, uint64_t size, QORPoolLaunchFunction fn);
  int64_t Launcher(QORBaseComputation* object, uint64_t size, QORPoolLaunchMethod fn);
  int64_t VarLauncher(void* object, uint64_t size, QORPoolLaunchFunction fn);
  int64_t VarLauncher(QORBaseComputation* object, uint64_t size, QORPoolLaunchMethod fn);
  void Barrier();
  int IsInParallel();
  int RetrieveTid();
  void SetLogThreads(int64_t k);
  void ResetMaxThreads();

  static int64_t _MaxThreads;
  static int64_t _Cores;
  static int64_t _LogiProcs;
  static int64_t _IsHyperThread;
  static int64_t _LogMax;
  static int64_t _IsMaxPowerOf2;
  static const signed char (&_Sequence)[276][10];
  static FILE* _Sortie;

 protected:
  void Init();
  void Etalon();
  void RougeOrange();
  void RetourAuRouge();
  bool Rajout(void* object, uint64_t size);
  void Menage(uint64_t k);
  void ListInit();

 private:
  friend struct QORMathPoolThreadAccess;
  struct alignas(128) StateByte { std::atomic<uint8_t> v{0}; };
  struct alignas(64) FlagWord { std::atomic<uint64_t> v{0}; };
  struct alignas(128) Handshake { volatile uint64_t word = 1; };
  struct alignas(128) UseCounter { int64_t value = 0; };
  struct alignas(64) Deadline { int64_t value = 0; };

  int64_t Dispatch(int64_t n, int64_t granule);
  int64_t Launch(void* object, uint64_t size, int64_t mode, QORPoolLaunchFunction fn,
                 QORPoolLaunchMethod method);
  bool PrepareSlots(uint64_t size);
  bool Hand(void* object, uint64_t size, QORPoolLaunchFunction fn, QORPoolLaunchMethod method);
  bool ClaimForDispatch();
  void RunRange(int64_t thread, int64_t begin, int64_t end);
  static void RunLaunch(void* task, int64_t thread, QORPoolLaunchFunction fn, QORPoolLaunchMethod method);
  void PostRange(int64_t worker, int64_t begin, int64_t end, bool asleep);
  void WaitWorker(int64_t worker);
  void GiveAllPriorities(bool raised);
  void UseThreads(int64_t count, int64_t log, int64_t powerOf2);
  void StartThreads();
  static void* WorkerMain(void* record);
  static void* ManagerMain(void* record);
  void WorkerLoop(int64_t i);
  void HotLoop(int64_t i);
  void ManagerLoop();
  void Stop();

  QORMathPoolThreadRecord* _records = nullptr;
  int64_t _recordCount = 0;
  int64_t _threadCount = 1;
  int64_t _logThreadCount = 0;
  int64_t _powerOf2 = 1;
  // Bit 0: a dispatch or launch session of the owner runs (set for good with
  // one thread). Bit 1: the manager moves the workers between asleep and awake.
  std::atomic<uint64_t> _busy{0};
  int64_t _session = 0;
  int64_t _tickRate = 4000000;
  int64_t _delayedHandOverLatency = 0;
  int64_t _handOverLatency = 0;
  int64_t _emptyLoop = 0;
  int64_t _priorityBoost = 1;
  int64_t _busyNext[64] = {};
  int64_t _busyPrev[64] = {};
  int64_t _freeCount = 0;
  int64_t _freeStack[63] = {};
  unsigned char* _taskBuffer = nullptr;
  uint64_t _taskCapacity = 0;
  uint64_t _slotStride = 0;  // launch slots of the open session
  uint64_t _slotSize = 0;
  int64_t _mode = 0;
  QORPoolRangeFunction _rangeFn = nullptr;
  QORPoolRangeMethod _rangeMethod = nullptr;
  // The launch function of each thread's task: a later launch of the session
  // may name another one while earlier tasks still run.
  QORPoolLaunchFunction _launchFn[64] = {};
  QORPoolLaunchMethod _launchMethod[64] = {};
  void* _slots[64] = {};
  Handshake _handshake;
  UseCounter _uses;
  StateByte _state[64];
  FlagWord _wakeRequest;
  FlagWord _managerBusy;
  FlagWord _asleep;
  FlagWord _recentRelease;
  Deadline _deadline;
  std::atomic<bool> _stop{false};
};

QOR_EXTERN_C void QORBestTimeMeasure(uint64_t time, uint64_t* best);

#endif
