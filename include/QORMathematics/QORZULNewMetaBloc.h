// Cell classes of the small-block allocator: every class with many instances
// takes its objects from one of these, and so do the pools' size classes.
#ifndef QORMathematics_QORZULNewMetaBloc_h
#define QORMathematics_QORZULNewMetaBloc_h

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORPEVMEM;
class QORZULemoryPOOL;

// Five words per thread slot: where a slot carves and frees the cells of one
// size (page strategy) or of one class (block strategy). The records of all
// slots for one size lie side by side, and the threads of a parallel run
// write theirs at the same time: the owner's three words have a line of their
// own, and the two that other threads write (the cross-thread stack and the
// pending link) the next one, so another thread's free does not take the
// owner's line away while it carves.
struct alignas(64) QORZULPoolRecord {
  void* _Current;        // page being carved, or newest block
  void* _Carve;          // next cell to hand out, null when exhausted
  void* _Partial;        // partially free pages, or freed cells (block strategy)
  alignas(64) QORZULPoolRecord* _PendingNext;  // link in the owner's pending list
  std::atomic<uintptr_t> _CrossFree;  // 0 empty, 1 empty and pending, else top cell
};
static_assert(sizeof(QORZULPoolRecord) == 128, "the owner's line, then the other threads' line");

// One byte per thread slot, each in its own line.
struct QORZULSlotCounter {
  std::atomic<uint8_t> _Count;
  char _Pad[63];
};

class QOR_API QORZULNewMetaBloc {
 public:
  enum Kind : uint16_t { Kind_Cell = 1, Kind_ThreadLocal = 2, Kind_TooLargeForPage = 4 };

  uint64_t Born() const;
  uint64_t Killed() const;

  // What every allocation and release of a cell reads: one line.
  QORZULPoolRecord* _Records;     // this class's record of slot 0
  std::atomic<QORZULSlotCounter*> _BornSlots;
  std::atomic<QORZULSlotCounter*> _KilledSlots;
  uint32_t _CellWords;       // cell size in 8-byte words (a multiple of the alignment)
  uint32_t _Slots;           // thread slots of the pool when made
  uint16_t _Kind;
  uint16_t _CellBytes;       // 0 when 65535 or more
  // Cells of a page pool with per-thread lists are served without reading
  // the pool: then 65536 + the cell size (a request's size is tested against
  // it), else 0.
  uint32_t _InlineKey;
  const char* _Name;
  uint32_t _BlockWords;      // cells per block x cell words
  uint32_t _CellsPerBlock;
  int32_t _AlignWords;       // at least 1
  // The slots the inline roads serve: _Slots once the class has its inline
  // key and both counters, the pools neither disabled nor traced, else 0, so
  // that one test covers them all.
  uint32_t _InlineSlots;
  QORZULemoryPOOL* _Pool;
  // Written by every thread now and then: kept off the line the others read.
  alignas(64) std::atomic<uint64_t> _KilledBase;
  std::atomic<uint64_t> _BornBase;
  alignas(64) uint64_t _Peak;
  std::atomic<uint64_t> _WordsHeld;
  QORZULPoolRecord* _OwnRecords;  // non-page pools only
  QORZULNewMetaBloc* _Previous;   // previous class of the pool's list
  uint64_t _RequestBytes;         // the size every request must give
  uint32_t _Static;               // 1 for records in static storage
};

// A new cell class of the pool, or null when no record could be had.
QOR_API QORZULNewMetaBloc* qorzulinit(size_t cellBytes, size_t alignBytes, int32_t objectsPerBlock,
                                      const char* name, QORPEVMEM* pool);
// A cell of the class; `bytes` must be the class's cell size. A null class
// or a wrong size raises the null-pointer error, and exhaustion can raise
// QORMathInNoMoreMemory, both as C++ exceptions: call it from C++.
QOR_API void* qorzulnew(QORZULNewMetaBloc* cls, size_t bytes);
// Makes the class in the pool "VISU" on first use, then serves the request.
QOR_API void* qorzulnew(QORZULNewMetaBloc*& cls, size_t bytes, int32_t objectsPerBlock, const char* name,
                        const char* secondName, QORPEVMEM* pool);
// Gives a cell back; a null class or cell does nothing.
QOR_API void qorzuldel(QORZULNewMetaBloc* const& cls, void* cell);

#endif
