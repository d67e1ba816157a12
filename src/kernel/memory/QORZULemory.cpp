// Raw byte blocks: booking, clearing and extending by provider letter.
#include "QORMathematics/QORZULemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "QORMathematics/QORPEVMEM.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "platform/os/QOROsProcess.h"
#include "platform/os/QORPrivateHeap.h"

using namespace qor::memory;

// Hands out raw byte blocks from a provider picked by letter and takes them back. Booking rounds
// the bytes up to 8-byte words, settles which letter really serves the request and, for some
// letters, puts a header word in front that records that letter and the word count; clearing reads
// it to send the block home. A block without a header relies on the caller passing the same letter
// again. Extending is a booking, a copy and a clear. The counters behind Raw() are shared, and the
// outstanding count also decides when a private heap is destroyed.
int32_t QORCX_HeapDestroy = 0;

namespace {

// Far above any real request: keeps ceil(bytes / 8) + 1 words from wrapping.
constexpr uint64_t kMaxBookBytes = uint64_t(1) << 48;
// In header mode an 'x' request below this many words turns to the size classes: 280 bytes make 35
// words and qualify, 281 bytes make 36 and stay with the session's default provider.
constexpr uint64_t kHeaderSmallWords = 36;

void Line(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Takes the booked bytes, header included, not the bytes asked for. Buckets are 64 bytes wide and
// the last is open: 112 bytes fall in bucket 1, 1024 and more in bucket 16.
void CountBooked(uint64_t bytes) {
  RawState& r = Raw();
  r.outstanding.fetch_add(1, std::memory_order_relaxed);
  r.booked.fetch_add(1, std::memory_order_relaxed);
  r.bookedBytes.fetch_add(bytes, std::memory_order_relaxed);
  r.histogram[std::min<uint64_t>(bytes / 64, 16)].fetch_add(1, std::memory_order_relaxed);
}

// Books from the private heap or the system pool, made on first use; the
// lock keeps a concurrent last clear from destroying it in between.
void* BookShared(uint64_t bytes, char letter) {
  RawState& r = Raw();
  std::lock_guard<std::mutex> g(r.providers);
  qor::os::PrivateHeap*& heap = reinterpret_cast<qor::os::PrivateHeap*&>(letter == 'h' ? r.heap : r.systemPool);
  if (!heap) {
    heap = qor::os::PrivateHeap::Create();
    if (!heap) RaiseNoMoreMemory(1024, kSrcZULemoryPOOL, letter == 'h' ? 345 : 383);
  }
  void* block = heap->Alloc(bytes);
  if (!block) {
    if (letter == 'h') Line("<* QORZULemBook Unknown Heap Provider ");
    RaiseNoMoreMemory(bytes, kSrcZULemory, 344);
  }
  if (letter == 'h' && SessionFlag(kFlagSizeAccounting))
    r.measuredBooked.fetch_add(heap->Size(block), std::memory_order_relaxed);
  // Counted while the lock is still held: a clear on another thread that read an outstanding count
  // of 1 would otherwise destroy the heap with this new block inside.
  CountBooked(bytes);
  return block;
}

void ClearShared(void* start, char letter) {
  RawState& r = Raw();
  std::lock_guard<std::mutex> g(r.providers);
  qor::os::PrivateHeap*& heap = reinterpret_cast<qor::os::PrivateHeap*&>(letter == 'h' ? r.heap : r.systemPool);
  if (!heap) {
    Line(letter == 'h' ? "<* QORZULemClear(2) exit already done" : "<* QORZULemClear(3) exit already done");
    return;
  }
  // Measured before the free, while the block still belongs to the heap.
  if (letter == 'h' && SessionFlag(kFlagSizeAccounting)) {
    const size_t n = heap->Size(start);
    if (n != SIZE_MAX) r.measuredCleared.fetch_add(n, std::memory_order_relaxed);
  }
  if (!heap->Free(start)) {
    if (letter == 'h') RaiseNullPointer(kSrcZULemory, 0);
    return;
  }
  // The count covers 'm' and 'n' blocks too, so a heap goes only when its block is the last
  // counted one of every letter. The lock is held from this test to the decrement below.
  if (r.outstanding.load(std::memory_order_relaxed) == 1) {
    qor::os::PrivateHeap::Destroy(heap);
    heap = nullptr;
    if (letter == 'h') __atomic_fetch_add(&QORCX_HeapDestroy, 1, __ATOMIC_RELAXED);
  }
  r.outstanding.fetch_sub(1, std::memory_order_relaxed);
}

bool KnownLetter(char c) { return c == 'a' || c == 'm' || c == 'n' || c == 'h' || c == 's'; }

// The start, real letter and words of a block from its header word; false
// when the header cannot be one this allocator wrote.
bool ReadHeader(void* block, void*& start, char& letter, uint64_t& words) {
  // The caller must pass a block that has a header, since the 8 bytes before it are read before
  // any test. The stored word count leaves the header out, hence words + 1 when the size class is
  // looked up.
  start = static_cast<char*>(block) - 8;
  uint64_t h;
  std::memcpy(&h, start, 8);
  letter = (char)(h & 0xff);
  words = h >> 8;
  if (!KnownLetter(letter) || words == 0 || words > kMaxBookBytes / 8) return false;
  if (letter == 'a' && SizeClassIndex(words + 1) < 0) return false;
  return true;
}

// Whether a block booked with `letter` carries a header word.
bool HasHeader(char letter) {
  return letter == 'a' || (letter == 'x' && SessionFlag(kFlagHeaderMode));
}

}  // namespace

void* QORZULemBook(size_t bytes, char provider) {
  if (bytes == 0) return nullptr;
  const uint32_t flags = SessionFlags();
  if (flags & kFlagPoolsDisabled) {
    void* p = PoolsDisabledMalloc(bytes, flags);
    // A null here would be taken for a block: exhaustion is raised.
    if (!p) {
      HookNew(nullptr);
      RaiseNoMoreMemory(bytes, kSrcZULemory, 344);
    }
    return p;
  }
  if (flags & kFlagExitDone) {
    Line("<* QORZULemBook exit already done");
    return nullptr;
  }
  if (bytes > kMaxBookBytes) RaiseNoMoreMemory(bytes, kSrcZULemory, 344);
  const uint64_t words = (bytes + 7) / 8;
  const uint64_t header = HasHeader(provider) ? 1 : 0;
  char letter = provider;
  if (provider == 'x') {
    letter = SessionDefaultRawProvider();
    if (header && words < kHeaderSmallWords) letter = 'a';
  }
  // Size classes exist only while "TEMP" does; a direct 'a' above the
  // largest class goes to the C heap.
  if (letter == 'a' && (!qorzulPoolTEMP || SizeClassIndex(words + header) < 0)) letter = 'm';
  // The letter is final here. If 'a' was turned into 'm' above, the header will say 'm', and the
  // clear will use the C heap although the caller still passes 'a'.
  const uint64_t booked = 8 * (words + header);
  void* block = nullptr;
  switch (letter) {
    case 'a':
      block = SizeClassNew(qorzulPoolTEMP, words + header);
      break;
    case 'm':
      block = std::malloc(booked);
      if (block && (flags & kFlagSizeAccounting))
        Raw().measuredBooked.fetch_add(qor::os::HeapBlockBytes(block), std::memory_order_relaxed);
      break;
    case 'n':
      block = ::operator new(booked, std::nothrow);
      break;
    case 'h':
    case 's':
      block = BookShared(booked, letter);
      break;
    default:
      Line("<* QORZULemBook Unknown Provider ");
      RaiseNoMoreMemory(booked, kSrcZULemory, 344);
  }
  if (!block) RaiseNoMoreMemory(booked, kSrcZULemory, 344);
  // BookShared has already counted its own blocks under the lock, and size-class blocks stay out
  // of these counters.
  if (letter == 'm' || letter == 'n') CountBooked(booked);
  if (!header) return block;
  // For 100 bytes with 'a': 13 words plus 1 for the header book 112 bytes, the header word is 13
  // shifted left by 8 with the letter in the low byte, and the caller gets the address 8 bytes in.
  const uint64_t word = (words << 8) | (uint8_t)letter;
  std::memcpy(block, &word, 8);
  return static_cast<char*>(block) + 8;
}

void QORZULemClear(void* block, char provider) {
  if (!block) return;
  const uint32_t flags = SessionFlags();
  if (flags & kFlagPoolsDisabled) {
    if (!(flags & kFlagExitDone)) {
      std::free(block);
      return;
    }
    ProbeAfterExitOnce();
    HookError();
    return;
  }
  if (flags & kFlagExitDone) {
    Line("<* QORZULemClear exit already done");
    return;
  }
  void* start = block;
  char letter = provider == 'x' ? SessionDefaultRawProvider() : provider;
  uint64_t words = 0;
  // With a header, ReadHeader replaces start, letter and words by what the booking wrote. Without
  // one, start is the block itself and the letter comes from the argument or the session default.
  if (HasHeader(provider) && !ReadHeader(block, start, letter, words)) {
    // Not a header this allocator wrote: nothing is released.
    ReportMemKO();
    return;
  }
  switch (letter) {
    case 'a':
      if (qorzulPoolTEMP) SizeClassDel(qorzulPoolTEMP, words + 1, start);
      return;
    case 'm':
      if (flags & kFlagSizeAccounting)
        Raw().measuredCleared.fetch_add(qor::os::HeapBlockBytes(start), std::memory_order_relaxed);
      std::free(start);
      break;
    case 'n':
      ::operator delete(start);
      break;
    case 'h':
    case 's':
      // Returns instead of breaking out: ClearShared lowers the outstanding count itself, under
      // the lock.
      ClearShared(start, letter);
      return;
    default:
      return;
  }
  Raw().outstanding.fetch_sub(1, std::memory_order_relaxed);
}

// The new block is booked before the old one is touched, so a raised exhaustion leaves the old
// block whole. A new size of 0 just clears and gives null; a null old block makes this a plain
// booking.
void* QORZULemExtend(size_t oldBytes, void* oldBlock, size_t newBytes, char provider) {
  void* fresh = newBytes ? QORZULemBook(newBytes, provider) : nullptr;
  if (oldBlock) {
    size_t copy = std::min(oldBytes, newBytes);
    // The copy stays inside what the old block's header says it holds.
    void* start;
    char letter;
    uint64_t words;
    // A header of 13 words limits the copy to 104 bytes even when oldBytes says 200.
    if (HasHeader(provider) && ReadHeader(oldBlock, start, letter, words)) copy = std::min<uint64_t>(copy, 8 * words);
    if (fresh && copy) std::memcpy(fresh, oldBlock, copy);
    QORZULemClear(oldBlock, provider);
  }
  return fresh;
}

// Null destinations are skipped. Each counter is loaded on its own, so the values need not match
// one another while other threads book.
void QORPEVMEMStats_GetQORZULemBook(uint64_t* outstanding, uint64_t* booked, uint64_t* bookedBytes,
                                    uint64_t* measuredBooked, uint64_t* measuredCleared) {
  const RawState& r = Raw();
  if (outstanding) *outstanding = r.outstanding.load(std::memory_order_relaxed);
  if (booked) *booked = r.booked.load(std::memory_order_relaxed);
  if (bookedBytes) *bookedBytes = r.bookedBytes.load(std::memory_order_relaxed);
  if (measuredBooked) *measuredBooked = r.measuredBooked.load(std::memory_order_relaxed);
  if (measuredCleared) *measuredCleared = r.measuredCleared.load(std::memory_order_relaxed);
}

uint32_t QORPEVMEMStats_GetQORZULemBookHistogram(int bucket) {
  if (bucket < 0 || bucket > 16) return 0;
  return Raw().histogram[bucket].load(std::memory_order_relaxed);
}
