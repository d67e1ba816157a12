// Shared by the pools, the raw allocator and the small-block allocator.
#ifndef QOR_kernel_memory_QORZULNewInternal_h
#define QOR_kernel_memory_QORZULNewInternal_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"

namespace qor::memory {

constexpr uint32_t kFreedMarker = 0xFACADE17u;
constexpr uint32_t kPageBytes = 4096;
constexpr uint32_t kPageWords = 510;      // usable words of a page, below its trailer
constexpr uint32_t kTrailerOffset = 4080;
constexpr uint16_t kNoFreeCell = 4088;
constexpr uint64_t kMaxSizeClassWords = 510;
// A class's inline key is this plus its cell size (see QORZULNewMetaBloc).
constexpr uint32_t kInlineKeyBase = 65536;

// The cell class whose cells are the records of every other class.
QORZULNewMetaBloc& ClassOfClasses();
void MakeClassOfClasses();
void FoldCounters(QORZULNewMetaBloc& cls);

// Fills a class record for `pool` and puts it at the head of the pool's list.
void InitClass(QORZULNewMetaBloc& cls, size_t cellBytes, size_t alignBytes, int32_t objectsPerBlock,
               const char* name, QORZULemoryPOOL* pool);
// Releases what a class owns (its counters and own records), not the record.
void FiniClass(QORZULNewMetaBloc& cls);

// Size classes: -1 above 510 words (and for 0).
inline int SizeClassIndex(uint64_t words) {
  if (words == 0 || words > kMaxSizeClassWords) return -1;
  if (words <= 22) return (int)words - 1;
  return (int)(510 / words) + 21;
}
inline uint32_t SizeClassWords(int i) { return i < 22 ? (uint32_t)i + 1 : 510u / (uint32_t)(i - 21); }

// A cell of the pool's size class for `words`, or raw storage above 510 words.
void* SizeClassNew(QORZULemoryPOOL* pool, uint64_t words);
void SizeClassDel(QORZULemoryPOOL* pool, uint64_t words, void* block);

// The slot the calling thread uses in `pool`, and whether the pool's mutex
// must be held for the operation.
struct SlotChoice {
  uint32_t slot;
  bool locked;
};
SlotChoice ChooseSlot(const QORZULemoryPOOL& pool);

// Size-class cells taken in every pool but "PERM".
uint64_t CurrentNbBookOfArrayPool();

// A pool of the pool list by its four letters; "VISU" is made on first use.
QORZULemoryPOOL* PoolByName(const char* name);
QORZULemoryPOOL* VisuPool();
// True from the load of the pools until their destruction at unload.
bool PoolsAlive();

}  // namespace qor::memory

#endif
