// Memory pools: named owners of the storage that cell classes and size
// classes carve. Six exist from load on, "VISU" from first use.
#ifndef QORMathematics_QORPEVMEM_h
#define QORMathematics_QORPEVMEM_h

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULNewMetaBloc.h"

class QORZULOutput;
struct QORPEVMEMStats;

namespace qor::os {
class PrivateHeap;
}
class QORZULPageAllocator;
class QORZULemoryPOOL;

// Memory-garbage events: the host's notice that a phase of the session ends.
// 0 the last geometric factory closed, 1 end of process, 2 end of the
// product, 3 start of the session, 4 a geometric factory opened; 5 and above
// go to the declared callbacks only.
enum QORZULEventGarbage : int32_t {
  QORZULEventGarbage_EndOfFactory = 0,
  QORZULEventGarbage_EndOfProcess = 1,
  QORZULEventGarbage_EndOfProduct = 2,
  QORZULEventGarbage_BeginOfSession = 3,
  QORZULEventGarbage_StartFactory = 4,
};

class QOR_API QORPEVMEM {
 public:
  enum QORMemoryStrategy : int32_t {
    Strategy_Block = 13,        // "Block[Objects same Class]"
    Strategy_Synchronous = 23,  // "SynchronousDelete"
    Strategy_Page = 44,         // "Page[Objects same Size]"
  };

  explicit QORPEVMEM(QORMemoryStrategy strategy) : _Strategy(strategy) {}
  QORPEVMEM(const QORPEVMEM& other) : _Strategy(other._Strategy) {}
  QORPEVMEM& operator=(const QORPEVMEM& other) {
    _Strategy = other._Strategy;
    return *this;
  }
  virtual ~QORPEVMEM();

  virtual void Idle() = 0;
  virtual void* BadSizeAllocate(QORZULNewMetaBloc& cls, size_t bytes) = 0;
  virtual void BadSizeRelease(QORZULNewMetaBloc& cls, void* block) = 0;
  virtual bool SetNoIntermediateRelease(bool flag) = 0;
  virtual const char* GetName() const = 0;
  virtual QORPEVMEM* GetNext() const = 0;
  virtual QORZULNewMetaBloc* GetFirstClass() const = 0;
  virtual uint64_t GetChunkSize() const = 0;
  virtual char GetProvider() const = 0;
  virtual void EmptyPoolRecycleBin() = 0;

  QORMemoryStrategy GetStrategy() const { return _Strategy; }
  static const char* StrategyName(int32_t strategy);

  // A new pool with bulk release and per-thread lists, first in the pool list.
  static std::unique_ptr<QORZULemoryPOOL> CreatePOOL(const char* name);
  // Blocks of cells for the block (13) and synchronous (23) strategies.
  static void* allocate(QORZULNewMetaBloc& cls);
  static void desallocate(QORZULNewMetaBloc& cls, void* cell);
  // A cell of the pool's size class for ceil(bytes / 8) words; null for 0 bytes.
  static void* NewArray(QORPEVMEM* pool, size_t bytes);
  static void DelArray(QORPEVMEM* pool, size_t bytes, void* block);
  static void CheckAddress(const void* address, QORZULNewMetaBloc* cls);
  static void DeleteAllObjects(QORPEVMEM* pool);
  static void EmptyRecycleBin();
  static void AskNoIntermediateDesallocation(QORPEVMEM* pool, bool flag, bool& previous);
  // The statistics of the debug-services object (zeros when none is
  // installed); one body with QORMathDebug::QORPEVMEM_GetStats and _PrintStats.
  static void GetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b, double& ratio);
  static void PrintStats(QORZULOutput& output);
  // "HeapAlloc", "malloc", "new", "SysPool", "VirtualAlloc" or "???".
  static void DumpProvider(std::ostream& stream, char letter);
  static const char* ProviderName(char letter);

  // Services of the memory session.
  // Name of the pool log file for the event (opened once, truncated), or
  // null: in memory-checker mode, without "QORCX_MEMORY" or without a name.
  static const char* GetAvailableLog(QORZULEventGarbage event);
  static unsigned char IsExecutedUnderPurify();
  static int32_t GetPool_Default_Strategy();
  // Bit 0 of flag sets or clears the exit on a wrong-size pooled request.
  static void SetExitForJQTOnBadNewSpecial(int32_t flag);

 protected:
  QORMemoryStrategy _Strategy;
};

class QOR_API QORZULemoryPOOL : public QORPEVMEM {
 public:
  enum Flags : uint8_t { Flag_BulkRelease = 1, Flag_ResetMode = 2, Flag_PerThread = 4 };
  enum { NbSizeClasses = 44, NbPageSizes = 512, NbThreadLocalSizes = 64 };

  QORZULemoryPOOL(const char* name, uint8_t flags);
  ~QORZULemoryPOOL() override;
  QORZULemoryPOOL(const QORZULemoryPOOL&) = delete;
  QORZULemoryPOOL& operator=(const QORZULemoryPOOL&) = delete;

  void Idle() override {}
  void* BadSizeAllocate(QORZULNewMetaBloc& cls, size_t bytes) override;
  void BadSizeRelease(QORZULNewMetaBloc& cls, void* block) override;
  bool SetNoIntermediateRelease(bool flag) override;
  const char* GetName() const override { return _Name; }
  QORPEVMEM* GetNext() const override { return _Next; }
  QORZULNewMetaBloc* GetFirstClass() const override { return _Classes.load(std::memory_order_acquire); }
  uint64_t GetChunkSize() const override { return _ChunkSize; }
  char GetProvider() const override { return _Provider; }
  void EmptyPoolRecycleBin() override;

  bool HasPerThreadLists() const { return (_Flags & Flag_PerThread) != 0; }
  bool InResetMode() const { return (_Flags & Flag_ResetMode) != 0; }
  uint32_t Slots() const { return _Slots; }
  // The slot of the calling thread in this pool.
  uint32_t CurrentSlot() const;
  QORZULNewMetaBloc* SizeClass(int i) const { return _SizeClasses[i]; }
  QORZULPoolRecord* PageRecords(uint32_t cellWords) { return _PageRecords + static_cast<size_t>(cellWords - 1) * _Slots; }

  // The per-slot arrays of page allocators.
  struct AllocatorArray {
    QORZULPageAllocator** _Items;
    uint32_t _Count;
    uint32_t _Capacity;
    char _Pad[48];
  };

  // Builds the records and size classes; Link puts the pool in the pool list.
  // Kept apart so "PERM" can serve the class records of the pools made before it.
  QORZULemoryPOOL(const char* name, uint8_t flags, bool link);
  void Link();

  qor::os::PrivateHeap* _Heap;
  std::mutex _HeapOnce;                 // resettable guard of the heap's creation
  uint64_t _ChunkBytes;                 // statistics mode
  // Written by every slot that takes or gives back a page: a line of their own.
  alignas(64) std::atomic<int64_t> _WordsHeld;
  std::atomic<int64_t> _PeakWords;
  alignas(64) char _Provider;
  uint8_t _Flags;
  char _Name[4];
  char _Zero;
  uint64_t _ChunkSize;
  QORZULemoryPOOL* _Next;
  std::mutex _Mutex;
  std::atomic<QORZULNewMetaBloc*> _Classes;
  QORZULPoolRecord* _PageRecords;         // 512 sizes x slots
  QORZULPoolRecord* _ThreadLocalRecords;  // 64 sizes x slots
  void* _PageRecordsRaw;
  void* _ThreadLocalRecordsRaw;
  std::atomic<uint32_t> _MaxAllocatorsPerThread;
  AllocatorArray* _Allocators;            // thread maximum of them
  void** _SyncBlocks;                     // strategy 23: one list head per slot
  QORZULNewMetaBloc* _SizeClasses[NbSizeClasses];
  QORZULemoryPOOL* _SizeClassesOwner;
  QORZULNewMetaBloc* _ThreadLocalBloc;
  uint32_t _Slots;
  uint32_t _AllocatorSlots;
  bool _Linked;

  void RaiseWordsHeld(int64_t words);
  void LowerWordsHeld(int64_t words) { _WordsHeld.fetch_sub(words, std::memory_order_relaxed); }
  // The pool's private heap for 'h' chunks, made once until reset.
  qor::os::PrivateHeap* ChunkHeap();
  // True when no slot holds a page allocator.
  bool NoAllocatorLeft() const;
};

// The global pools, made at load in this order: "D666", "GEOM", "PERM",
// "TEMP", "TOPO", "G7XP".
QOR_API extern QORZULemoryPOOL* qorzulPool666;
QOR_API extern QORZULemoryPOOL* qorzulPoolGEOM;
QOR_API extern QORZULemoryPOOL* qorzulPoolPERM;
QOR_API extern QORZULemoryPOOL* qorzulPoolTEMP;
QOR_API extern QORZULemoryPOOL* qorzulPoolTOPO;
QOR_API extern QORZULemoryPOOL* qorzulPoolG7;
// Name of the pool made on first use by the six-argument qorzulnew.
QOR_API extern const char qorzulPoolVISU[5];

// Free-function forms.
QOR_EXTERN_C void QORPEVMEMCheck(const void* address);
class QORRawCollPV;
class QORRawCollint;
// Bytes of the pools' chunks and blocks, and of the pages and blocks in use;
// each list given (null to skip) is emptied and gets one entry per pool:
// name, pages, pages in use, bytes, bytes in use (saturated to 32 bits).
QOR_EXTERN_C void QORPEVMEMStats_GetCurrentWorkingSet(uint64_t* total, uint64_t* used, QORRawCollPV* names,
                                                      QORRawCollint* pages, QORRawCollint* pagesInUse,
                                                      QORRawCollint* bytes, QORRawCollint* bytesInUse);
QOR_API void QORPEVMEMGetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b, double& ratio);
QOR_API void QORPEVMEMPrintStats(QORZULOutput& output);

#endif
