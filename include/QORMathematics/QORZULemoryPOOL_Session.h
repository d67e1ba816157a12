// The memory session: flags, defaults and counters read by every allocator of
// the kernel, filled once at load from the environment and the memory
// companion.
#ifndef QORMathematics_QORZULemoryPOOL_Session_h
#define QORMathematics_QORZULemoryPOOL_Session_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORZULemoryPOOL;
namespace qor::load {
struct KernelSteps;
}

class QOR_API QORZULemoryPOOL_Session {
 public:
  // Bits of _Flags.
  enum : uint32_t {
    Flag_Mode = 0x3,             // non-zero: cells reported to the test support; 3 enables harness exits
    Flag_ReportVariant = 0x4,
    Flag_Statistics = 0x8,
    Flag_GuardWords = 0x10,
    Flag_HarnessLog = 0x20,
    Flag_MemoryChecker = 0x40,
    Flag_HarnessExitsOff = 0x80,
    Flag_ExitDone = 0x100,
    Flag_Companion400 = 0x400,
    Flag_HeaderMode = 0x800,
    Flag_LogNameSet = 0x1000,
    Flag_SizeAccounting = 0x2000,
    Flag_EndNotice = 0x4000,
    Flag_MemoryVariable = 0x8000,
    Flag_PoolsDisabled = 0x10000,
    Flag_CallCount = 0x20000,
    Flag_CallCountTagged = 0x40000,
    Flag_PoolTrace = 0x80000,
    Flag_BadSizeExit = 0x100000,
  };
  static constexpr int32_t Strategy_Page = 44;
  static constexpr int32_t Strategy_SynchronousDelete = 23;
  static constexpr uint64_t DefaultChunkSize = 0x800000;
  static constexpr int HistogramBuckets = 17;

  constexpr QORZULemoryPOOL_Session() = default;
  QORZULemoryPOOL_Session(const QORZULemoryPOOL_Session&) = delete;
  QORZULemoryPOOL_Session& operator=(const QORZULemoryPOOL_Session&) = delete;

  static const QORZULemoryPOOL_Session& GetGlobalSession() { return _QORZULemoryPOOL_Session; }
  static QORZULemoryPOOL_Session& GetMutableGlobalSession() { return _QORZULemoryPOOL_Session; }

  // Size-class cells currently taken in every pool but "PERM" (raw allocation).
  static uint64_t GetCurrentNbBookOfArrayPool();

  uint32_t _Flags = 0;
  char* _LogName = nullptr;              // pool log file name, owned (valid with Flag_LogNameSet)
  int32_t _ReportValue1 = -1;            // shown by the pool memory report
  int32_t _ReportValue2 = -1;
  void* _Reserved = nullptr;
  void* _WatchdogCellClass = nullptr;    // treated apart by the leak watchdog
  QORZULemoryPOOL* _Pools = nullptr;     // head of the list of memory pools
  char _DefaultPoolProvider = 'h';
  int32_t _DefaultStrategy = Strategy_Page;
  uint64_t _ChunkSize = DefaultChunkSize;
  int32_t _CompanionValue = 23;          // handed to the memory companion only
  std::atomic<int32_t> _PageChunks{0};   // page chunks obtained (statistics)
  char _DefaultRawProvider = 'm';        // what 'x' stands for
  // Raw allocation counters.
  std::atomic<uint64_t> _RawOutstanding{0};
  std::atomic<uint64_t> _RawBooked{0};
  std::atomic<uint64_t> _RawBookedBytes{0};
  std::atomic<uint32_t> _RawSizeHistogram[HistogramBuckets] = {};
  void* _PrivateHeap = nullptr;
  void* _SystemPool = nullptr;
  // Bytes booked and cleared as the heap measures them (size accounting).
  std::atomic<uint64_t> _MeasuredBooked{0};
  std::atomic<uint64_t> _MeasuredCleared{0};
  char* _TestName = nullptr;             // owned; set by the memory companion
  void* _Extra[3] = {};
  void* _WatchdogCellClass2 = nullptr;

 private:
  friend struct qor::load::KernelSteps;
  // Start-up, once at load after the light session; Release at unload.
  static void InitializeMemoryManagement();
  static void Release();

  static QORZULemoryPOOL_Session _QORZULemoryPOOL_Session;
};

// Set to 1 at start-up in the development stage outside performance-only
// runs: lets the debug companion load outside the internal installation.
extern QOR_API unsigned char QORUnofficialAndNonOptimized;

#endif
