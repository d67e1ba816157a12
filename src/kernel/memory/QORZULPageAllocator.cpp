// Pages of the page strategy, cut from chunks of the pool's provider. The
// record of an allocator sits in its own chunk, just before the first page or
// just after the last, and every page's trailer holds its distance to it.
#include "kernel/memory/QORZULPageAllocator.h"

#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORZULDebugMemory.h"
#include "QORMathematics/QORZULemory.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/hooks/QORLoadState.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "platform/os/QORPrivateHeap.h"

using namespace qor::memory;

namespace {

// Carves big chunks into 4096-byte pages for a pool's cells and gives a chunk back once its last
// page is freed. NeedPageForSlot looks for a free page in the slot's allocators and takes a new
// chunk only when none has one; newAllocator then places a record inside that chunk.
// ReserveOnePage marks the page in a bitmap and writes its distance to the record, which
// SearchAllocator follows back from a bare address. A count of locked pages, kept beside the
// bitmap, decides when FreeThePage destroys the chunk. Code that changes or sums the per-slot
// arrays shares one mutex.
constexpr size_t kRecordBytes = sizeof(QORZULPageAllocator);
static_assert(kRecordBytes % 8 == 0, "the record ends on a word boundary before the first page");
// Clears the low 12 bits of an address, which gives the start of its page: 0x12345 becomes
// 0x12000.
constexpr uintptr_t kPageMask = ~uintptr_t(kPageBytes - 1);

// Each slot's array of allocators is changed by its own thread, but read by
// whoever sums the working set: changes and those reads hold this lock.
constinit std::mutex g_arraysMutex;

// Room grows from 4 to 8 to 16 entries and so on. The result of realloc goes into a local first,
// so a failure leaves the old array and its count as they were.
void Append(QORZULemoryPOOL::AllocatorArray& arr, QORZULPageAllocator* a) {
  std::lock_guard<std::mutex> g(g_arraysMutex);
  if (arr._Count == arr._Capacity) {
    const uint32_t cap = arr._Capacity ? 2 * arr._Capacity : 4;
    void* grown = std::realloc(arr._Items, cap * sizeof(QORZULPageAllocator*));
    if (!grown) RaiseNoMoreMemory(cap * sizeof(QORZULPageAllocator*), kSrcPageAllocator, 240);
    arr._Items = static_cast<QORZULPageAllocator**>(grown);
    arr._Capacity = cap;
  }
  arr._Items[arr._Count++] = a;
}

// Searches from the newest entry and closes the gap with a move, so the others keep the order in
// which NeedPageForSlot scans them. An allocator that is not in the array changes nothing.
void Remove(QORZULemoryPOOL::AllocatorArray& arr, QORZULPageAllocator* a) {
  std::lock_guard<std::mutex> g(g_arraysMutex);
  for (uint32_t i = arr._Count; i-- > 0;) {
    if (arr._Items[i] != a) continue;
    std::memmove(arr._Items + i, arr._Items + i + 1, (arr._Count - i - 1) * sizeof(QORZULPageAllocator*));
    --arr._Count;
    return;
  }
}

// Returns null on failure so that the caller can try a smaller size. An 'h' request goes to the
// private heap only if the session's default provider is 'h' too and the heap exists; otherwise it
// ends in malloc, and the caller must then correct the provider it records.
void* TakeChunk(QORZULemoryPOOL& pool, char provider, size_t size) {
  if (provider == 'h') {
    qor::os::PrivateHeap* heap = SessionDefaultPoolProvider() == 'h' ? pool.ChunkHeap() : nullptr;
    return heap ? heap->Alloc(size) : std::malloc(size);
  }
  if (provider == 'n') return ::operator new(size & ~size_t(7), std::nothrow);
  return std::malloc(size);
}

// The measurement's working-set cap: no new chunk once the process holds more.
void CheckWorkingSetCap(size_t chunkBytes) {
  if (qor::kernel::Upward().overWorkingSetCap()) RaiseNoMoreMemory(chunkBytes, kSrcPageAllocator, 171);
}

// A one-shot event of the measurement. Measuring is single-threaded and may
// allocate: nothing is reported from a parallel run, from a thread other than
// slot 0's or from inside a report.
// The chunks of the load sequence are taken before the measurement's own load
// step: events start once the library is loaded.
thread_local bool t_reporting = false;
void ReportEvent(const char* operation) {
  // The flag is per thread and stops recursion: the measurement may allocate, need a new chunk and
  // arrive here again.
  if (t_reporting || ParallelActive() || AllocatorSlot() != 0 || !qor::load::Loaded() ||
      !qor::kernel::Upward().measureActive())
    return;
  t_reporting = true;
  qor::kernel::Upward().measureEvent(operation);
  t_reporting = false;
}

// An 'h' chunk is only ever offered to the pool's heap and never passed to free, because it did
// not come from malloc. The provider given here must therefore be the one that really supplied the
// chunk.
void ReleaseChunk(QORZULemoryPOOL* pool, char provider, void* chunk) {
  if (provider == 'h' && pool && pool->_Heap && pool->_Heap->Free(chunk)) return;
  // The chunk's allocation call decides its release.
  if (provider == 'n') ::operator delete(chunk);
  else if (provider != 'h') std::free(chunk);
}

}  // namespace

// Returns null if no whole page fits beside the record; the chunk then still belongs to the
// caller. On success the new record is already in the slot's array and counts one page as locked.
QORZULPageAllocator* QORZULPageAllocator::newAllocator(void* chunk, size_t size, QORZULemoryPOOL& pool,
                                                       char provider, uint32_t owner) {
  const uintptr_t c = reinterpret_cast<uintptr_t>(chunk);
  uintptr_t first = (c + kPageBytes - 1) & kPageMask;
  uintptr_t end = (c + size) & kPageMask;
  // Alignment leaves unused bytes at both ends, and the larger remainder takes the record. A chunk
  // of 0x10000 bytes at 0x10010 has first 0x11000 and end 0x20000, so gap is 4080 and tail 16: the
  // record goes before the first page if it fits in 4080 bytes, and 15 pages remain.
  const uintptr_t gap = first - c, tail = c + size - end;
  const bool after = gap <= tail;
  if (after) {
    // Too small a remainder is widened by whole pages. With a page-aligned chunk gap and tail are
    // both 0, so a record of up to 4096 bytes costs one page.
    if (kRecordBytes > tail) end -= (kRecordBytes - tail + kPageBytes - 1) / kPageBytes * kPageBytes;
  } else if (gap < kRecordBytes) {
    first += (kRecordBytes - gap + kPageBytes - 1) / kPageBytes * kPageBytes;
  }
  if (end <= first) return nullptr;
  uint32_t pages = (uint32_t)((end - first) / kPageBytes);
  if (pages > kMaxPages) pages = kMaxPages;
  // Computed after the page count is capped, so the record directly follows the last page in use,
  // as the distances in the trailers require.
  void* at = after ? reinterpret_cast<void*>(first + (uintptr_t)pages * kPageBytes)
                   : reinterpret_cast<void*>(first - kRecordBytes);
  auto* a = new (at) QORZULPageAllocator();
  a->_Magic = kMagic;
  a->_Owner = owner;
  a->_Pool = &pool;
  a->_Provider = provider;
  a->_First = reinterpret_cast<char*>(first);
  a->_End = reinterpret_cast<char*>(first + (uintptr_t)pages * kPageBytes);
  a->_Chunk = chunk;
  a->_ChunkSize = size;
  a->_Pages = pages;
  a->_BitmapWords = (pages + 31) / 32;
  // Counts in advance the page that NeedPageForSlot reserves right after this call without raising
  // the count itself.
  a->_Locked = 1;
  std::memset(a->_InitialBitmap, 0xff, sizeof(a->_InitialBitmap));
  for (uint32_t i = 0; i < a->_BitmapWords; ++i) a->_InitialBitmap[i] = 0;
  // Bits past the last page stay set, so the search never hands them out. For 40 pages there are
  // two bitmap words, and the second becomes 0xFFFFFF00: 8 free pages and 24 barred bits.
  if (pages % 32) a->_InitialBitmap[pages / 32] = ~((1u << (pages % 32)) - 1);
  std::memcpy(a->_Bitmap, a->_InitialBitmap, sizeof(a->_Bitmap));
  std::memset(a->_Tags, 0, sizeof(a->_Tags));
  QORZULemoryPOOL::AllocatorArray& arr = pool._Allocators[owner];
  Append(arr, a);
  uint32_t most = pool._MaxAllocatorsPerThread.load(std::memory_order_relaxed);
  // A failed exchange reloads the maximum, so the loop ends once this count is stored or another
  // thread has stored one at least as large.
  while (arr._Count > most && !pool._MaxAllocatorsPerThread.compare_exchange_weak(most, arr._Count)) {
  }
  return a;
}

// Takes the lowest free page, or returns null if every bit is set. It leaves _Locked alone: the
// caller must have counted the page already and must take the count back on null.
void* QORZULPageAllocator::ReserveOnePage(uint32_t cellWords) {
  if (_Magic != kMagic) {
    ReportMemKO();
    RaiseNullPointer(kSrcPageAllocator, 0);
  }
  for (uint32_t w = 0; w < _BitmapWords; ++w) {
    if (_Bitmap[w] == ~0u) continue;
    // The lowest clear bit is the lowest set bit of the complement: a word ending in 0111 gives
    // bit 3.
    const uint32_t bit = (uint32_t)std::countr_zero(~_Bitmap[w]);
    _Bitmap[w] |= 1u << bit;
    const uint32_t k = 32 * w + bit;
    _Tags[k] = (uint16_t)cellWords;
    char* page = _First + (size_t)k * kPageBytes;
    const bool before = reinterpret_cast<char*>(this) < _First;
    // The sign tells on which side the record lies. For page 3 of 15 the distance is -3 with the
    // record in front and 12 with it behind; page 0 with the record in front gives 0.
    SetDistance(page, before ? -(int32_t)k : (int32_t)(_Pages - k));
    _Pool->RaiseWordsHeld(512);
    return page;
  }
  return nullptr;
}

void* QORZULPageAllocator::NeedPage(uint32_t cellWords, QORZULemoryPOOL& pool) {
  return NeedPageForSlot(cellWords, pool, pool.CurrentSlot());
}

// Tries the slot's newest chunks first and goes for a new one only when all are full, so the
// working-set cap is not consulted while a free page remains.
void* QORZULPageAllocator::NeedPageForSlot(uint32_t cellWords, QORZULemoryPOOL& pool, uint32_t slot) {
  QORZULemoryPOOL::AllocatorArray& arr = pool._Allocators[slot];
  for (uint32_t i = arr._Count; i-- > 0;) {
    QORZULPageAllocator* a = arr._Items[i];
    if (!a || a->_Magic != kMagic) {
      ReportMemKO();
      RaiseNullPointer(kSrcPageAllocator, 0);
    }
    if (a->_Locked >= a->_Pages) continue;
    ++a->_Locked;
    if (void* page = a->ReserveOnePage(cellWords)) return page;
    --a->_Locked;  // a reset chunk whose bitmap is full
  }
  const size_t full = (size_t)pool._ChunkSize;
  CheckWorkingSetCap(full);
  char provider = pool._Provider;
  size_t size = full;
  void* chunk = nullptr;
  for (;;) {
    chunk = TakeChunk(pool, provider, size);
    if (chunk) break;
    // Each failure halves the request as long as it stays above 8192 bytes. From 65536 the sizes
    // tried are 65536, 32768 and 16384; 'h' and 'v' then start again at full size with malloc
    // before the error is raised.
    size /= 2;
    if (size > 8192) continue;
    if (provider == 'h' || provider == 'v') {
      provider = 'm';
      size = full;
      continue;
    }
    RaiseNoMoreMemory(size, kSrcPageAllocator, 240);
  }
  // Remember how the chunk was really taken: its release must match.
  if (provider == 'h' && !(SessionDefaultPoolProvider() == 'h' && pool._Heap)) provider = 'm';
  // TakeChunk serves every provider but 'h' and 'n' with malloc, 'v' included, so all of these are
  // recorded as 'm' and released with free.
  if (provider != 'h' && provider != 'n') provider = 'm';
  if (SessionFlag(kFlagStatistics)) {
    QORZULemoryPOOL_Session::GetMutableGlobalSession()._PageChunks.fetch_add(1, std::memory_order_relaxed);
    __atomic_fetch_add(&pool._ChunkBytes, size, __ATOMIC_RELAXED);
    if (QORZULIsDebuggingMemory) QORZULDebugMemoryMalloc(size, pool.GetName());
  }
  QORZULPageAllocator* a = newAllocator(chunk, size, pool, provider, slot);
  if (!a) {
    ReleaseChunk(&pool, provider, chunk);
    RaiseNoMoreMemory(size, kSrcPageAllocator, 240);
  }
  void* page = a->ReserveOnePage(cellWords);
  // Reported only after the page is taken, so an allocation made by the measurement finds the
  // array, bitmap and count complete.
  ReportEvent("new QORZULPageAllocator");
  return page;
}

// Finds the record from the page's trailer alone, without searching any array. The trailer and the
// record are read before they are verified, so the address must lie in readable memory; null means
// that they do not agree.
QORZULPageAllocator* QORZULPageAllocator::SearchAllocator(const void* address, int32_t& pageIndex, uint16_t& tag) {
  char* page = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(address) & kPageMask);
  const int32_t d = Distance(page);
  QORZULPageAllocator* a;
  int32_t k;
  if (d <= 0) {
    // Undoes the distance set in ReserveOnePage. With -3, going back three pages reaches the first
    // page and the record ends there; with 12 of 15 pages, going forward twelve reaches the record
    // and the index is 15 - 12 = 3.
    a = reinterpret_cast<QORZULPageAllocator*>(page + (ptrdiff_t)kPageBytes * d - kRecordBytes);
    k = -d;
  } else {
    a = reinterpret_cast<QORZULPageAllocator*>(page + (ptrdiff_t)kPageBytes * d);
    k = (int32_t)a->_Pages - d;
  }
  // The distance must lead to an intact record that places this page.
  if (a->_Magic != kMagic || k < 0 || (uint32_t)k >= a->_Pages || a->_First + (size_t)k * kPageBytes != page)
    return nullptr;
  pageIndex = k;
  tag = a->_Tags[k];
  return a;
}

// Call it once for each reserved page, since each call outside reset mode lowers the count. The
// call for the last page releases the chunk with this record in it, so the allocator must not be
// used afterwards.
void QORZULPageAllocator::FreeThePage(int32_t pageIndex, uint16_t tag) {
  (void)tag;
  if (_Magic != kMagic || pageIndex < 0 || (uint32_t)pageIndex >= _Pages) {
    ReportMemKO();
    return;
  }
  _Tags[pageIndex] = 0;
  _Bitmap[pageIndex / 32] &= ~(1u << (pageIndex % 32));
  _Pool->LowerWordsHeld(512);
  // In reset mode the count stays as it is, so freeing pages one by one cannot destroy a chunk
  // that the pool means to reuse.
  if (_Pool->InResetMode()) return;
  if (--_Locked == 0) {
    // The array entry goes first, otherwise a working-set reader could follow a pointer into a
    // released chunk.
    Remove(_Pool->_Allocators[_Owner], this);
    Destroy(true);
  }
}

// Does not touch the slot's array: callers take the entry out beforehand. What is needed after the
// release is copied to locals, because the members vanish with the chunk.
void QORZULPageAllocator::Destroy(bool report) {
  if (_Magic != kMagic) {
    ReportMemKO();
    return;
  }
  QORZULemoryPOOL* pool = _Pool;
  const char provider = _Provider;
  void* chunk = _Chunk;
  // The record lives in the chunk: clear it before the chunk goes.
  _Magic = 0;
  _Pool = nullptr;
  _First = _End = nullptr;
  _Chunk = nullptr;
  const size_t bytes = _ChunkSize;
  ReleaseChunk(pool, provider, chunk);
  if (QORZULIsDebuggingMemory) QORZULDebugMemoryFree(bytes, pool ? pool->GetName() : nullptr);
  if (report) ReportEvent("del QORZULPageAllocator");
}

// Empties the calling thread's slot only. Each entry leaves the array under the lock, and its
// chunk is released outside it.
void QORZULPageAllocator::DeleteAllObjects(QORZULemoryPOOL& pool) {
  QORZULemoryPOOL::AllocatorArray& arr = pool._Allocators[pool.CurrentSlot()];
  while (arr._Count) {
    QORZULPageAllocator* a;
    {
      std::lock_guard<std::mutex> g(g_arraysMutex);
      a = arr._Items[--arr._Count];
    }
    if (!a) RaiseNullPointer(kSrcPageAllocator, 0);
    if (a->_Magic != kMagic) {
      ReportMemKO();
      RaiseNullPointer(kSrcPageAllocator, 0);
    }
    a->Destroy(false);
  }
  // The heap goes only when no slot still holds a chunk in it.
  bool none;
  {
    std::lock_guard<std::mutex> g(g_arraysMutex);
    none = pool.NoAllocatorLeft();
  }
  if (!ParallelActive() && none) {
    std::lock_guard<std::mutex> g(pool._HeapOnce);
    if (pool._Heap) {
      qor::os::PrivateHeap::Destroy(pool._Heap);
      // ReleaseChunk and the provider correction in NeedPageForSlot both test this pointer, so it
      // must not outlive the heap.
      pool._Heap = nullptr;
      __atomic_fetch_add(&QORCX_HeapDestroy, 1, __ATOMIC_RELAXED);
      if (QORZULIsDebuggingMemory) QORZULDebugMemoryFree(0, "QORZULPageAllocator::DeleteAllObjects(HeapDestroy)");
    }
  }
  ReportEvent("Delete QORZULPageAllocator");
}

// Keeps the chunks of the calling thread's slot and makes all their pages available again without
// clearing their contents. Cells handed out earlier may be overwritten from now on.
void QORZULPageAllocator::ResetAllObjects(QORZULemoryPOOL& pool) {
  QORZULemoryPOOL::AllocatorArray& arr = pool._Allocators[pool.CurrentSlot()];
  for (uint32_t i = 0; i < arr._Count; ++i) {
    QORZULPageAllocator* a = arr._Items[i];
    if (!a) RaiseNullPointer(kSrcPageAllocator, 0);
    // Copied from the initial bitmap rather than zeroed, so the bits past the last page stay
    // barred.
    std::memcpy(a->_Bitmap, a->_InitialBitmap, sizeof(a->_Bitmap));
    std::memset(a->_Tags, 0, sizeof(a->_Tags));
    // Every page is free again, so the chunk can be chosen again.
    a->_Locked = 0;
  }
}

// Covers every slot and takes no lock, so no other thread may be using the pool. An entry whose
// magic does not match is dropped from the array without being destroyed.
void QORZULPageAllocator::ReleaseAll(QORZULemoryPOOL& pool) {
  for (uint32_t s = 0; s < pool._AllocatorSlots; ++s) {
    QORZULemoryPOOL::AllocatorArray& arr = pool._Allocators[s];
    while (arr._Count) {
      QORZULPageAllocator* a = arr._Items[--arr._Count];
      if (a && a->_Magic == kMagic) a->Destroy(false);
    }
  }
}

// Returns 0 for a consistent record, else the first failure: 1 wrong magic, 2 another pool, 3
// record outside its chunk, 4 pages outside the chunk, 5 page count over the limit or not matching
// the page range.
int QORZULPageAllocator::Check(const QORZULemoryPOOL& pool) const {
  if (_Magic != kMagic) return 1;
  if (_Pool != &pool) return 2;
  const char* lo = static_cast<const char*>(_Chunk);
  const char* hi = lo + _ChunkSize;
  const char* self = reinterpret_cast<const char*>(this);
  if (self < lo || self + kRecordBytes > hi) return 3;
  if (_First < lo || _End > hi || _First > _End) return 4;
  if (_Pages > kMaxPages || (size_t)(_End - _First) != (size_t)_Pages * kPageBytes) return 5;
  return 0;
}

namespace {

// The result lists hold int, so 3 GiB is shown as 2147483647 instead of turning negative.
int Saturated(uint64_t v) { return v > (uint64_t)INT32_MAX ? INT32_MAX : (int)v; }

// Bytes of a block-strategy pool's cells not in use: the part of each newest
// block not carved yet and every freed cell.
uint64_t IdleBlockBytes(QORZULemoryPOOL& pool) {
  uint64_t idle = 0;
  const uint32_t pad = SessionFlag(kFlagGuardWords) ? 1 : 0;
  for (QORZULNewMetaBloc* c = pool.GetFirstClass(); c; c = c->_Previous) {
    if (c->_Kind == QORZULNewMetaBloc::Kind_ThreadLocal || !c->_OwnRecords) continue;
    const uint64_t cellBytes = 8 * (uint64_t)c->_CellWords;
    for (uint32_t s = 0; s < pool.Slots(); ++s) {
      const QORZULPoolRecord& r = c->_OwnRecords[s];
      if (r._Carve) {
        // With guard words on, the first cell starts one alignment unit into the block.
        const char* first = static_cast<const char*>(r._Current) + 8 * (size_t)(pad * c->_AlignWords);
        // Carving runs downwards and _Carve is the next cell to hand out, so that cell counts too:
        // with 32-byte cells and _Carve 96 bytes above the first, 128 bytes or 4 cells are idle.
        idle += (uint64_t)(static_cast<const char*>(r._Carve) - first) + cellBytes;
      }
      // A freed cell keeps the link to the next one in its second word.
      for (void* f = r._Partial; f; f = static_cast<void**>(f)[1]) idle += cellBytes;
    }
  }
  return idle;
}

}  // namespace

// Adds to total and used without clearing them, so the caller must start them at zero. The lists
// are emptied and get one entry per pool in the same order, so equal indexes describe the same
// pool.
void QORZULPageAllocator::GetCurrentWorkingSet(uint64_t& total, uint64_t& used, QORRawCollPV* names,
                                               QORRawCollint* pages, QORRawCollint* pagesInUse,
                                               QORRawCollint* bytes, QORRawCollint* bytesInUse) {
  for (QORRawCollint* l : {pages, pagesInUse, bytes, bytesInUse})
    if (l) l->RemoveAll();
  if (names) names->RemoveAll();
  for (QORZULemoryPOOL* p = SessionPoolList(); p; p = p->_Next) {
    uint64_t poolTotal = 0, poolUsed = 0, poolPages = 0, poolInUse = 0;
    if (p->GetStrategy() == QORPEVMEM::Strategy_Page) {
      std::lock_guard<std::mutex> g(g_arraysMutex);
      for (uint32_t s = 0; s < p->_AllocatorSlots; ++s) {
        const QORZULemoryPOOL::AllocatorArray& arr = p->_Allocators[s];
        for (uint32_t i = 0; i < arr._Count; ++i) {
          poolTotal += arr._Items[i]->_ChunkSize;
          poolPages += arr._Items[i]->_Pages;
          poolInUse += arr._Items[i]->_Locked;
        }
      }
      // Only locked pages count as used, while the total takes whole chunks with their record and
      // alignment remainders, so the two differ even when every page is taken.
      poolUsed = (uint64_t)kPageBytes * poolInUse;
    } else {
      const int64_t held = p->_WordsHeld.load(std::memory_order_relaxed);
      // The counter is signed, and a negative value is shown as 0 rather than as a huge unsigned
      // number.
      poolTotal = 8 * (uint64_t)(held > 0 ? held : 0);
      const uint64_t idle = p->GetStrategy() == QORPEVMEM::Strategy_Block ? IdleBlockBytes(*p) : 0;
      poolUsed = poolTotal > idle ? poolTotal - idle : 0;
    }
    total += poolTotal;
    used += poolUsed;
    if (names) names->Append(const_cast<char*>(p->GetName()));
    if (pages) pages->Append(Saturated(poolPages));
    if (pagesInUse) pagesInUse->Append(Saturated(poolInUse));
    if (bytes) bytes->Append(Saturated(poolTotal));
    if (bytesInUse) bytesInUse->Append(Saturated(poolUsed));
  }
}

// Any of the pointers may be null. The sums start at zero here because the method it calls only
// adds to them.
void QORPEVMEMStats_GetCurrentWorkingSet(uint64_t* total, uint64_t* used, QORRawCollPV* names, QORRawCollint* pages,
                                         QORRawCollint* pagesInUse, QORRawCollint* bytes,
                                         QORRawCollint* bytesInUse) {
  uint64_t t = 0, u = 0;
  QORZULPageAllocator::GetCurrentWorkingSet(t, u, names, pages, pagesInUse, bytes, bytesInUse);
  if (total) *total = t;
  if (used) *used = u;
}

namespace qor::memory {

// Expects the start of a cell, since the freed marker is looked for in its first four bytes.
// Returns 3 if no allocator of the class's pool owns the page, 4 if the page serves another cell
// size, 5 for a freed cell and 0 otherwise. A page already given back has tag 0 and so yields 4.
int CheckPageAddress(const void* address, const QORZULNewMetaBloc& cls) {
  int32_t k;
  uint16_t tag;
  QORZULPageAllocator* a = QORZULPageAllocator::SearchAllocator(address, k, tag);
  if (!a || a->Pool() != cls._Pool) return 3;
  if (tag != cls._CellWords) return 4;
  if (*static_cast<const uint32_t*>(address) == kFreedMarker) return 5;
  return 0;
}

}  // namespace qor::memory
