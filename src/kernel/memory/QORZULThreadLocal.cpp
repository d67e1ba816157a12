// Thread-local blocks: one cell of the pool's "ThreadLocalBloc" class serves
// floor(64 / s) objects for every thread slot; its last 48 bytes (in the
// line past the last slot) are the block's header.
#include "QORMathematics/QORZULThreadLocal.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPendingRecords.h"
#include "kernel/memory/QORZULThreadLocalInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"

using namespace qor::memory;

namespace {

// Ends a block's free list. Real offsets go up to 63, so the value cannot be mistaken for one, and
// it still fits the single byte that links free objects.
constexpr uint16_t kNoFree = 255;

// Found from a block's address alone, so it needs no lookup table. `count` includes objects freed
// by other threads until the owner drains them, which keeps the block alive while `mask` has bits
// set. Bit k of `mask` stands for the object at offset k.
struct TLHeader {
  char* previous;  // partially free list of the record
  char* next;
  uint16_t count;
  uint16_t freeOffset;  // kNoFree: none
  uint32_t owner;
  std::atomic<uint64_t> mask;  // objects freed by other threads, not drained
  QORZULNewMetaBloc* blocClass;
  TLHeader* stackLink;
};
static_assert(sizeof(TLHeader) == 48, "the header is the block's last 48 bytes");

// Records whose cross-thread stack went from 0 to non-empty. Draining them needs only the common
// block size, not the class they belong to.
PendingRecords g_pending{};

size_t BlockBytes(const QORZULemoryPOOL& pool) { return (size_t)pool._ThreadLocalBloc->_RequestBytes; }
TLHeader* HeaderOf(char* block, size_t blockBytes) { return reinterpret_cast<TLHeader*>(block + blockBytes - 48); }
char* BlockOf(TLHeader* h, size_t blockBytes) { return reinterpret_cast<char*>(h) + 48 - blockBytes; }

[[noreturn]] void Corrupted() {
  ReportMemKO();
  RaiseNullPointer(kSrcZULNew, 0);
}

// Any thread may count at any time.
void CountTL(std::atomic<uint64_t>& c) { c.fetch_add(1, std::memory_order_relaxed); }

// Does nothing harmful to a block that is not listed: its links are null and it is not the list's
// head, so no neighbour is touched.
void Unlink(QORZULPoolRecord& rec, char* block, TLHeader* h, size_t blockBytes) {
  if (h->previous)
    HeaderOf(h->previous, blockBytes)->next = h->next;
  else if (rec._Partial == block)
    rec._Partial = h->next;
  if (h->next) HeaderOf(h->next, blockBytes)->previous = h->previous;
  h->previous = h->next = nullptr;
}

// Runs for the record's owner slot, directly from Del or through Drain. The freed object becomes
// the head of the block's free list. A block is on the partial list exactly while it has such a
// list, so the first free links it and the last one unlinks it before the block goes back to its
// class.
void FreeLocal(QORZULPoolRecord& rec, char* block, TLHeader* h, uint32_t offset, size_t blockBytes) {
  if (h->count == 0) Corrupted();
  const uint16_t oldFree = h->freeOffset;
  --h->count;
  // The link takes one byte, so that even one-byte objects can hold it.
  block[offset] = (char)(uint8_t)oldFree;
  h->freeOffset = (uint16_t)offset;
  if (h->count == 0) {
    if (oldFree < kNoFree) Unlink(rec, block, h, blockBytes);
    // The current block: its end lies within its line 0.
    if (rec._Current && reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(rec._Current) - 1) & ~uintptr_t(63)) == block)
      rec._Current = rec._Carve = nullptr;
    qorzuldel(h->blocClass, block);
  } else if (oldFree == kNoFree && !h->previous && !h->next && rec._Partial != block) {
    h->next = static_cast<char*>(rec._Partial);
    if (h->next) HeaderOf(h->next, blockBytes)->previous = block;
    rec._Partial = block;
  }
}

// Takes the whole cross-thread stack in one exchange and frees what each block's mask names.
// `value` is left behind as the new empty state.
void Drain(QORZULPoolRecord& rec, uintptr_t value, size_t blockBytes) {
  // The owner leaves an empty stack as it is: 1 means the record is on the
  // owner's pending list, 0 that it is not.
  if (value != 0 && rec._CrossFree.load(std::memory_order_acquire) < 2) return;
  uintptr_t top = rec._CrossFree.exchange(value, std::memory_order_acq_rel);
  while (top >= 2) {
    TLHeader* h = reinterpret_cast<TLHeader*>(top);
    // The link is read before the mask is taken: from then on a new free may
    // push the block again.
    top = reinterpret_cast<uintptr_t>(h->stackLink);
    uint64_t mask = h->mask.exchange(0, std::memory_order_acquire);
    char* block = BlockOf(h, blockBytes);
    // Going down from 63 leaves the lowest offset at the head: bits 0 and 8 free offset 8 first,
    // then 0, and the list reads 0, 8.
    for (int k = 63; k >= 0; --k)
      if (mask & (uint64_t(1) << k)) FreeLocal(rec, block, h, (uint32_t)k, blockBytes);
  }
}

}  // namespace

// Builds the class of a thread-local type; null when the size is outside 1 to 64 bytes or the pool
// has no block class. The name is copied only when statistics are on.
QORZULNewMetaBloc* qorzulinitThreadLocal(size_t bytes, size_t alignBytes, const char* name, QORPEVMEM* pool) {
  auto* p = static_cast<QORZULemoryPOOL*>(pool);
  if (!p || bytes == 0 || bytes > 64 || !p->_ThreadLocalBloc) return nullptr;
  void* mem = qorzulnew(&ClassOfClasses(), sizeof(QORZULNewMetaBloc));
  if (!mem) return nullptr;
  auto* cls = new (mem) QORZULNewMetaBloc();
  const char* kept = nullptr;
  if (name && SessionFlag(kFlagStatistics) && qorzulPoolPERM) {
    const size_t len = std::strlen(name) + 1;
    if (char* copy = static_cast<char*>(QORPEVMEM::NewArray(qorzulPoolPERM, len))) {
      std::memcpy(copy, name, len);
      kept = copy;
    }
  }
  // The block strategy's own records, whatever the pool: replaced below for
  // page pools by the records shared per size.
  InitClass(*cls, bytes, 8, 1, kept, p);
  cls->_Kind = QORZULNewMetaBloc::Kind_ThreadLocal;
  cls->_InlineKey = 0;
  cls->_CellBytes = (uint16_t)bytes;
  cls->_RequestBytes = bytes;
  // Objects do not cross the 64-byte line: 24-byte objects give 2 per block and leave 16 bytes
  // unused.
  cls->_CellsPerBlock = (uint32_t)(64 / bytes);
  cls->_CellWords = (uint32_t)((bytes + 7) / 8);
  cls->_AlignWords = std::max<int32_t>(1, (int32_t)(alignBytes / 8));
  cls->_BlockWords = (uint32_t)(BlockBytes(*p) / 8);
  if (p->GetStrategy() == QORPEVMEM::Strategy_Page) {
    std::free(cls->_OwnRecords);
    cls->_OwnRecords = nullptr;
    // One row of Slots() records per size, shared by all classes of that size: 24-byte objects use
    // row 23.
    cls->_Records = p->_ThreadLocalRecords + (bytes - 1) * p->Slots();
  } else if (!cls->_Records) {
    const size_t n = p->Slots() * sizeof(QORZULPoolRecord);
    cls->_OwnRecords = static_cast<QORZULPoolRecord*>(std::aligned_alloc(64, n));
    if (!cls->_OwnRecords) return nullptr;
    std::memset(static_cast<void*>(cls->_OwnRecords), 0, n);
    cls->_Records = cls->_OwnRecords;
  }
  return cls;
}

namespace zul {

// Tries the cheapest source first: the block being carved, then the free list of a partial block,
// then a new block. Objects freed by other threads are drained beforehand so that they can be
// reused here.
void* ThreadLocalTEMPBase::New(QORZULNewMetaBloc* cls) {
  if (!cls || cls->_Kind != QORZULNewMetaBloc::Kind_ThreadLocal) RaiseNullPointer(kSrcZULNew, 0);
  QORZULemoryPOOL& pool = *cls->_Pool;
  const size_t blockBytes = BlockBytes(pool);
  const size_t s = cls->_RequestBytes;
  SlotChoice sc = ChooseSlot(pool);
  std::unique_lock<std::mutex> lock(pool._Mutex, std::defer_lock);
  if (sc.locked) lock.lock();
  QORZULPoolRecord& rec = cls->_Records[sc.slot];
  Drain(rec, 1, blockBytes);
  CountTL(cls->_BornBase);
  if (char* obj = static_cast<char*>(rec._Carve)) {
    char* next = obj + s;
    // _Current bounds the carving: when no further object starts before it, the block is used up.
    rec._Carve = next >= static_cast<char*>(rec._Current) ? nullptr : next;
    ++HeaderOf(reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(obj) & ~uintptr_t(63)), blockBytes)->count;
    return obj;
  }
  if (char* block = static_cast<char*>(rec._Partial)) {
    TLHeader* h = HeaderOf(block, blockBytes);
    // The offset was read from memory that users write to, so it must be on an object boundary
    // within the line before it is followed.
    if (h->freeOffset >= 64 || h->freeOffset % s) Corrupted();
    char* obj = block + h->freeOffset;
    // Read as unsigned, so that the end mark stays 255 and does not turn negative.
    h->freeOffset = (uint8_t)obj[0];
    ++h->count;
    if (h->freeOffset == kNoFree) Unlink(rec, block, h, blockBytes);
    return obj;
  }
  // The pool's mutex is not held across the nested allocation; a std::mutex cannot be locked twice
  // by one thread.
  if (lock.owns_lock()) lock.unlock();
  char* block = static_cast<char*>(qorzulnew(pool._ThreadLocalBloc, blockBytes));
  if (sc.locked) lock.lock();
  if (!block) RaiseNoMoreMemory(blockBytes, kSrcZULNew, 0);
  // Value-initialised: the links start null and the mask 0, which Del relies on to recognise the
  // first cross-thread free.
  TLHeader* h = new (HeaderOf(block, blockBytes)) TLHeader();
  h->count = 1;
  h->freeOffset = kNoFree;
  h->owner = sc.slot;
  h->blocClass = pool._ThreadLocalBloc;
  char* end = block + s * cls->_CellsPerBlock;
  rec._Current = end;
  // The first object is returned now. With 40-byte objects only one fits, so block + 40 is already
  // the end and nothing is left to carve.
  rec._Carve = block + s == end ? nullptr : block + s;
  return block;
}

// The owner's slot frees at once. Another slot only sets the object's bit in the mask and leaves
// count and free list to the owner.
void ThreadLocalTEMPBase::Del(QORZULNewMetaBloc* cls, void* object) {
  if (!cls || !object) return;
  QORZULemoryPOOL& pool = *cls->_Pool;
  const size_t blockBytes = BlockBytes(pool);
  char* obj = static_cast<char*>(object);
  char* block = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(obj) & ~uintptr_t(63));
  const uint32_t offset = (uint32_t)(obj - block);
  TLHeader* h = HeaderOf(block, blockBytes);
  // Checked before the owner indexes the records.
  if (offset % cls->_RequestBytes || offset >= 64 || h->owner >= cls->_Slots) Corrupted();
  const uint32_t owner = h->owner;
  QORZULPoolRecord& rec = cls->_Records[owner];
  SlotChoice sc = ChooseSlot(pool);
  std::unique_lock<std::mutex> lock(pool._Mutex, std::defer_lock);
  if (sc.locked) lock.lock();
  CountTL(cls->_KilledBase);
  if (sc.slot != owner) {
    const uint64_t old = h->mask.fetch_or(uint64_t(1) << offset, std::memory_order_acq_rel);
    // Only the thread that finds the mask empty pushes the block; a second push would overwrite
    // its stackLink while it is on the stack.
    if (old != 0) return;
    uintptr_t top = rec._CrossFree.load(std::memory_order_relaxed);
    do {
      // 0 and 1 are states of an empty stack, not headers, so both become a null link, where Drain
      // stops.
      h->stackLink = top >= 2 ? reinterpret_cast<TLHeader*>(top) : nullptr;
    } while (!rec._CrossFree.compare_exchange_weak(top, reinterpret_cast<uintptr_t>(h), std::memory_order_acq_rel,
                                                   std::memory_order_relaxed));
    // From 0 the record was not yet pending; from 1 it already is and must not be added twice.
    if (top == 0) g_pending.Push(owner, rec);
    return;
  }
  FreeLocal(rec, block, h, offset, blockBytes);
}

namespace detail {

uint32_t ThreadLocalSlot() { return zul::ThreadId::CurrentSlot(); }

// The line holding the header is not a copy: a 576-byte block has 9 lines and so 8 copies.
uint32_t ThreadLocalCopies() {
  return qorzulPoolPERM && qorzulPoolPERM->_ThreadLocalBloc
             ? (uint32_t)(BlockBytes(*qorzulPoolPERM) / 64 - 1)
             : ThreadMax();
}

// The demangled string comes from malloc, hence the free; when demangling fails, the raw type name
// is used.
std::string ThreadLocalClassName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = "ThreadLocal<";
  name += status == 0 && readable ? readable : type.name();
  name += ">";
  std::free(readable);
  return name;
}

}  // namespace detail
}  // namespace zul

namespace qor::memory {

// The frees of one thread's objects by another go back to their blocks.
// Every thread-local block of the process has the same size: the thread
// maximum is fixed before the pools are made.
void EndOfParallelRunThreadLocal(uint32_t caller) {
  if (!qorzulPoolPERM) return;
  const size_t blockBytes = BlockBytes(*qorzulPoolPERM);
  // Leaves 0 because the record is off the pending list now, so that the next cross-thread free
  // registers it again.
  g_pending.DrainAfterRun(caller, [blockBytes](QORZULPoolRecord& rec, uint32_t) { Drain(rec, 0, blockBytes); });
}

void ForgetPendingThreadLocalRecords(const void* lo, const void* hi) { g_pending.Forget(lo, hi); }

void DrainPendingThreadLocalOf(uint32_t slot) {
  if (!qorzulPoolPERM) return;
  const size_t blockBytes = BlockBytes(*qorzulPoolPERM);
  g_pending.DrainOwner(slot, [blockBytes](QORZULPoolRecord& rec, uint32_t) { Drain(rec, 0, blockBytes); });
}

}  // namespace qor::memory
