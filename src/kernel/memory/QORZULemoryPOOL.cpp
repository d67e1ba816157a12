// Memory pools: construction, the global pools, block allocation of the
// non-page strategies, bulk release, the recycle bin and address checks.
#include "QORMathematics/QORPEVMEM.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "QORMathematics/QORZULDebugMemory.h"
#include "QORMathematics/QORZULemory.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULCellWalk.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPageAllocator.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULThreadLocalInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryLoad.h"
#include "platform/os/QORPrivateHeap.h"

using namespace qor::memory;

// Builds and tears down the memory pools and manages their blocks when cells are not served from
// pages. A pool takes its strategy from the session when constructed: page pools leave the work to
// the page allocator, block pools chain blocks in each class's slot records, and synchronous pools
// with bulk release link blocks in one ring per slot. Class records are themselves cells of a
// class of classes held by "PERM", so that pool is built first and destroyed last. The session's
// pool list ties the pools together for lookup, statistics and recycling.
QORZULemoryPOOL* qorzulPool666 = nullptr;
QORZULemoryPOOL* qorzulPoolGEOM = nullptr;
QORZULemoryPOOL* qorzulPoolPERM = nullptr;
QORZULemoryPOOL* qorzulPoolTEMP = nullptr;
QORZULemoryPOOL* qorzulPoolTOPO = nullptr;
QORZULemoryPOOL* qorzulPoolG7 = nullptr;
const char qorzulPoolVISU[5] = "VISU";

namespace {

// "PERM" keeps its size-class records in static storage.
alignas(QORZULNewMetaBloc) unsigned char g_permClasses[QORZULemoryPOOL::NbSizeClasses][sizeof(QORZULNewMetaBloc)];

// Raw static bytes, so that a pool lives exactly from its placement new to its explicit destructor
// call, whatever the order of static construction and destruction.
struct PoolStorage {
  alignas(QORZULemoryPOOL) unsigned char bytes[sizeof(QORZULemoryPOOL)];
};
PoolStorage g_globalPools[6];
PoolStorage g_visuStorage;
std::atomic<QORZULemoryPOOL*> g_visu{nullptr};
std::once_flag g_visuOnce;
// Tested at a thread's end before pool records are touched.
std::atomic<bool> g_poolsAlive{false};

// Names are the class size in bytes: index 0 gives "__008", index 2 "__024". The table is static,
// so the returned pointer stays valid after the call.
const char* SizeClassName(int i) {
  static const auto names = [] {
    struct Names {
      char text[QORZULemoryPOOL::NbSizeClasses][6];
    } n{};
    for (int k = 0; k < QORZULemoryPOOL::NbSizeClasses; ++k) std::snprintf(n.text[k], 6, "__%03d", 8 * (k + 1));
    return n;
  }();
  return names.text[i];
}

// Four characters at most are compared. A shorter name does not match its own pool, because _Name
// is padded with blanks: "AB" ends where the pool holds a blank.
bool IsNamed(const QORZULemoryPOOL& p, const char* name) { return std::strncmp(p._Name, name, 4) == 0; }

template <class T>
T* CallocOrRaise(size_t n) {
  // An empty array still asks for one element, so a null result can only mean exhaustion.
  void* p = std::calloc(n ? n : 1, sizeof(T));
  if (!p) RaiseNoMoreMemory(n * sizeof(T), kSrcZULemoryPOOL, 0);
  return static_cast<T*>(p);
}

// Zeroed records on their own lines; large arrays stay untouched (and cost no
// memory) until a slot uses them.
QORZULPoolRecord* RecordsOrRaise(size_t n, void*& raw) {
  // The 64 extra bytes leave room to round the start up to a 64-byte boundary: a block at an
  // address ending in 0x10 gives records at 0x40. The unrounded address goes out through raw, as
  // that is the one free() must get.
  raw = std::calloc(1, n * sizeof(QORZULPoolRecord) + 64);
  if (!raw) RaiseNoMoreMemory(n * sizeof(QORZULPoolRecord), kSrcZULemoryPOOL, 0);
  return reinterpret_cast<QORZULPoolRecord*>((reinterpret_cast<uintptr_t>(raw) + 63) & ~uintptr_t(63));
}

// Strategy-23 lists link block headers with log2 of the alignment words in
// the low bits.
constexpr uintptr_t kLinkBits = 7;
// Works because headers are at least 8-byte aligned, which leaves three low bits free, and the
// logarithm stops at 7. An alignment of 1 word gives 0, 2 words give 1, 8 words give 3.
uintptr_t EncodeLink(void* header, int32_t alignWords) {
  uintptr_t lg = 0;
  while ((1 << (lg + 1)) <= alignWords && lg < 7) ++lg;
  return reinterpret_cast<uintptr_t>(header) | lg;
}
void* DecodeLink(uintptr_t link) { return reinterpret_cast<void*>(link & ~kLinkBits); }

// Sizes in 8-byte words. In memory the order is header, pad, the cells' words, then link. A
// synchronous block has no link and a block-strategy one has no header.
struct BlockShape {
  uint32_t pad, link, header, words;
};
// Allocation and release both compute the shape afresh, so the guard-words flag must not change
// while a class has blocks, or the offsets would no longer agree. Each part is at least the
// class's alignment, to keep the cells aligned, and link and header have 2 words or more. With
// alignment 8, 64 block words and no guard words, a block-strategy block takes 64 + 8 = 72 words.
BlockShape ShapeOf(const QORZULNewMetaBloc& cls) {
  const QORZULemoryPOOL& pool = *cls._Pool;
  BlockShape s{};
  const uint32_t a = (uint32_t)cls._AlignWords;
  s.pad = SessionFlag(kFlagGuardWords) ? a : 0;
  s.link = pool.GetStrategy() == QORPEVMEM::Strategy_Block ? std::max(a, 2u) : 0;
  s.header = pool.GetStrategy() == QORPEVMEM::Strategy_Synchronous && (pool._Flags & QORZULemoryPOOL::Flag_BulkRelease)
                 ? std::max(a, 2u)
                 : 0;
  s.words = cls._BlockWords + s.link + s.pad + s.header;
  return s;
}

// The link to the next older block sits right behind the cells, so it is found from the block's
// start without any table.
void* NextBlock(const QORZULNewMetaBloc& cls, void* block) {
  const BlockShape s = ShapeOf(cls);
  return *reinterpret_cast<void**>(static_cast<char*>(block) + 8 * ((size_t)s.pad + cls._BlockWords));
}

// Releases every block of a strategy-13 record and empties it.
void ReleaseBlocks(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec) {
  // The successor has to be read before desallocate frees the block that holds the link.
  // desallocate takes the address after the pad, hence the offset.
  const BlockShape s = ShapeOf(cls);
  void* b = rec._Current;
  while (b) {
    void* next = NextBlock(cls, b);
    QORPEVMEM::desallocate(cls, static_cast<char*>(b) + 8 * (size_t)s.pad);
    b = next;
  }
  // Carve and partial point into the blocks just freed, so they must go together with the list
  // head.
  rec._Current = rec._Carve = rec._Partial = nullptr;
}

// Releases every block of a strategy-23 slot list and empties it.
void ReleaseSyncBlocks(void*& head) {
  if (!head) return;
  // The list is a ring: word 0 of a header leads to the next block and word 1 to the previous. The
  // walk ends when it comes back to the first address, which by then is only compared, not read.
  void* first = DecodeLink(reinterpret_cast<uintptr_t>(head));
  void* h = first;
  do {
    void* next = DecodeLink(reinterpret_cast<uintptr_t>(static_cast<void**>(h)[0]));
    std::free(h);
    h = next;
  } while (h != first);
  head = nullptr;
}

}  // namespace

// --- QORPEVMEM --------------------------------------------------------------

QORPEVMEM::~QORPEVMEM() = default;

const char* QORPEVMEM::StrategyName(int32_t strategy) {
  switch (strategy) {
    case Strategy_Page: return "Page[Objects same Size]";
    case Strategy_Block: return "Block[Objects same Class]";
    case Strategy_Synchronous: return "SynchronousDelete";
    default: return "???";
  }
}

const char* QORPEVMEM::ProviderName(char letter) {
  switch (letter) {
    case 'h': return "HeapAlloc";
    case 'm': return "malloc";
    case 'n': return "new";
    case 's': return "SysPool";
    case 'v': return "VirtualAlloc";
    default: return "???";
  }
}

void QORPEVMEM::DumpProvider(std::ostream& stream, char letter) { stream << ProviderName(letter); }

// The caller owns the pool. The bulk-release flag is what lets DeleteAllObjects act on it; the
// global pools are built without that flag and are left alone there.
std::unique_ptr<QORZULemoryPOOL> QORPEVMEM::CreatePOOL(const char* name) {
  return std::make_unique<QORZULemoryPOOL>(name, QORZULemoryPOOL::Flag_BulkRelease | QORZULemoryPOOL::Flag_PerThread);
}

// Gets one block from the C heap, links it under the caller's slot and returns the address of the
// first cell to hand out. Page pools are refused, since their cells come from the page allocator.
void* QORPEVMEM::allocate(QORZULNewMetaBloc& cls) {
  QORZULemoryPOOL& pool = *cls._Pool;
  if (pool.GetStrategy() == Strategy_Page) RaiseNullPointer(kSrcPEVMEM, 0);
  const BlockShape s = ShapeOf(cls);
  const size_t align = 8 * (size_t)cls._AlignWords;
  size_t bytes = 8 * (size_t)s.words;
  void* block;
  // malloc already aligns to 16 bytes here. Above that, aligned_alloc wants a size that is a
  // multiple of the alignment: 560 bytes at alignment 64 become 576.
  if (align <= 16) {
    block = std::malloc(bytes);
  } else {
    bytes = (bytes + align - 1) / align * align;
    block = std::aligned_alloc(align, bytes);
  }
  if (!block) RaiseNoMoreMemory(bytes, kSrcPEVMEM, 303);
  if (QORZULIsDebuggingMemory && SessionFlag(kFlagStatistics)) QORZULDebugMemoryMalloc(bytes, "QORZULemoryPOOL::allocate()");
  // Held words are kept in every mode, so that release can subtract them.
  pool.RaiseWordsHeld(s.words);
  // Counts the words of the shape, not the rounded bytes, because desallocate subtracts the same
  // figure.
  cls._WordsHeld.fetch_add(s.words, std::memory_order_relaxed);
  char* p = static_cast<char*>(block);
  // The new block goes between the ring's tail and its old head, then becomes the head. Links are
  // stored encoded, so they are decoded before use and copied as they stand. A block alone in the
  // ring points to itself both ways.
  if (s.header) {
    const uint32_t slot = ChooseSlot(pool).slot;
    void** hdr = reinterpret_cast<void**>(p);
    uintptr_t self = EncodeLink(hdr, cls._AlignWords);
    void*& head = pool._SyncBlocks[slot];
    if (!head) {
      hdr[0] = hdr[1] = reinterpret_cast<void*>(self);
    } else {
      void** h = static_cast<void**>(DecodeLink(reinterpret_cast<uintptr_t>(head)));
      void** tail = static_cast<void**>(DecodeLink(reinterpret_cast<uintptr_t>(h[1])));
      hdr[0] = head;
      hdr[1] = h[1];
      tail[0] = reinterpret_cast<void*>(self);
      h[1] = reinterpret_cast<void*>(self);
    }
    head = reinterpret_cast<void*>(self);
    p += 8 * (size_t)s.header;
  }
  p += 8 * (size_t)s.pad;
  // Blocks are carved from the top down. With 64 block words and 8-word cells, the cell at word 56
  // is returned and the carve is left at word 48. A block of a single cell leaves no carve, so it
  // is null.
  if (pool.GetStrategy() == Strategy_Block) {
    QORZULPoolRecord& rec = cls._Records[ChooseSlot(pool).slot];
    *reinterpret_cast<void**>(p + 8 * (size_t)cls._BlockWords) = rec._Current;
    rec._Current = block;
    char* top = p + 8 * (size_t)(cls._BlockWords - cls._CellWords);
    rec._Carve = top == p ? nullptr : top - 8 * (size_t)cls._CellWords;
    return top;
  }
  return p;
}

// Expects the address just after header and pad. For a block-strategy block that is not what
// allocate returned, which is the top cell. The slot record's list is not repaired here:
// ReleaseBlocks drops the whole list instead.
void QORPEVMEM::desallocate(QORZULNewMetaBloc& cls, void* cell) {
  QORZULemoryPOOL& pool = *cls._Pool;
  if (pool.GetStrategy() == Strategy_Page) RaiseNullPointer(kSrcPEVMEM, 0);
  if (!cell) return;
  const BlockShape s = ShapeOf(cls);
  char* p = static_cast<char*>(cell) - 8 * (size_t)s.pad;
  if (s.header) {
    p -= 8 * (size_t)s.header;
    void** hdr = reinterpret_cast<void**>(p);
    void** next = static_cast<void**>(DecodeLink(reinterpret_cast<uintptr_t>(hdr[0])));
    void** prev = static_cast<void**>(DecodeLink(reinterpret_cast<uintptr_t>(hdr[1])));
    // The block may have been allocated under another slot than the caller's, so each slot's head
    // is compared. A head that is being removed passes to its successor, or to null when the ring
    // held just this block.
    for (uint32_t i = 0; i < pool._AllocatorSlots; ++i) {
      void*& head = pool._SyncBlocks[i];
      if (head && DecodeLink(reinterpret_cast<uintptr_t>(head)) == hdr) head = next == hdr ? nullptr : hdr[0];
    }
    // Neighbours take over the links in their encoded form, alignment bits included.
    if (next != hdr) {
      next[1] = hdr[1];
      prev[0] = hdr[0];
    }
  }
  std::free(p);
  pool.LowerWordsHeld(s.words);
  cls._WordsHeld.fetch_sub(s.words, std::memory_order_relaxed);
}

// Bytes are rounded up to words: 20 bytes ask for 3 words. Zero bytes give null without touching
// the pool.
void* QORPEVMEM::NewArray(QORPEVMEM* pool, size_t bytes) {
  if (bytes == 0) return nullptr;
  return SizeClassNew(static_cast<QORZULemoryPOOL*>(pool), (bytes + 7) / 8);
}

// No size is stored with the block, so the caller must give a byte count that rounds to the same
// words as at allocation: 20 and 24 both mean 3 words, 25 means 4 and so another size.
void QORPEVMEM::DelArray(QORPEVMEM* pool, size_t bytes, void* block) {
  if (bytes == 0 || !block) return;
  SizeClassDel(static_cast<QORZULemoryPOOL*>(pool), (bytes + 7) / 8, block);
}

// Does nothing outside the harness log and the development stage. A page cell is examined through
// its page; otherwise the first 4 bytes are compared with the freed marker, so the address must be
// readable. The diagnostic number also picks the text from kDiag, where 0 means nothing was found.
void QORPEVMEM::CheckAddress(const void* address, QORZULNewMetaBloc* cls) {
  if (!SessionFlag(kFlagHarnessLog) && !DevelopmentStage()) return;
  static const char* const kDiag[] = {"", "(Null address)", "(removed 0xFACADE17)", "(No allocator)",
                                      "(inconsistent size)", "(removed 0xFACADE17)"};
  int diag = 0;
  const int32_t strategy = SessionDefaultStrategy();
  if (!address) {
    diag = 1;
  } else if (cls && strategy == Strategy_Page && cls->_Kind == QORZULNewMetaBloc::Kind_Cell &&
             cls->_Pool->GetStrategy() == Strategy_Page) {
    diag = CheckPageAddress(address, *cls);
  } else if ((strategy == Strategy_Block || strategy == Strategy_Page) &&
             *static_cast<const uint32_t*>(address) == kFreedMarker) {
    diag = 2;
  }
  if (!diag) return;
  std::printf("QORPEVMEM::CheckAddress KO (QORPEVMEMCheckAddressKOThrow) Diag %d%s at @%p \n", diag, kDiag[diag],
              address);
  std::fflush(stdout);
  // HarnessExit can come back when no test driver runs, so the return keeps the null-pointer error
  // from being raised as well.
  if (SessionFlag(kFlagHarnessLog)) {
    HarnessExit(111, true);
    return;
  }
  RaiseNullPointer(kSrcPEVMEM, 0);
}

void QORPEVMEM::DeleteAllObjects(QORPEVMEM* base) {
  auto* pool = static_cast<QORZULemoryPOOL*>(base);
  if (!pool || !(pool->_Flags & QORZULemoryPOOL::Flag_BulkRelease)) return;
  // For block and synchronous pools only the caller's slot is emptied; blocks booked under other
  // slots stay.
  const uint32_t slot = ChooseSlot(*pool).slot;
  switch (pool->GetStrategy()) {
    case Strategy_Block:
      for (QORZULNewMetaBloc* c = pool->GetFirstClass(); c; c = c->_Previous)
        if (c->_Kind != QORZULNewMetaBloc::Kind_ThreadLocal && c->_Records) ReleaseBlocks(*c, c->_Records[slot]);
      break;
    case Strategy_Synchronous:
      ReleaseSyncBlocks(pool->_SyncBlocks[slot]);
      break;
    default:
      if (pool->InResetMode()) QORZULPageAllocator::ResetAllObjects(*pool);
      else QORZULPageAllocator::DeleteAllObjects(*pool);
      // Cells of the released pages that other threads freed are dropped:
      // the pages are gone, and a later drain would free them into new ones.
      ForgetCrossFrees(pool->PageRecords(1), pool->PageRecords(1) + (size_t)QORZULemoryPOOL::NbPageSizes * pool->Slots(),
                       pool->Slots(), slot);
      // Page records are kept by cell size in words, counted from 1. Their pointers lead into
      // pages that are gone, so they are cleared for the caller's slot in each size.
      for (uint32_t w = 1; w <= QORZULemoryPOOL::NbPageSizes; ++w) {
        QORZULPoolRecord& r = pool->PageRecords(w)[slot];
        r._Current = r._Carve = r._Partial = nullptr;
        // Still on its owner's pending list when not 0: it stays there, empty.
        uintptr_t top = r._CrossFree.load(std::memory_order_acquire);
        // Values of 2 and above stand for waiting cells and are replaced by 1. A failed exchange
        // reloads top, so a cell pushed meanwhile is dropped too; 0 and 1 are left as they are.
        while (top >= 2 && !r._CrossFree.compare_exchange_weak(top, 1, std::memory_order_acq_rel)) {
        }
      }
      break;
  }
  // A plain store of 0 would wipe out additions made by other threads at the same moment, so this
  // is left out while parallel work is active.
  if (!ParallelActive()) {
    pool->_WordsHeld.store(0, std::memory_order_relaxed);
    for (QORZULNewMetaBloc* c = pool->GetFirstClass(); c; c = c->_Previous) FoldCounters(*c);
  }
}

void QORPEVMEM::EmptyRecycleBin() {
  for (QORZULemoryPOOL* p = SessionPoolList(); p; p = p->_Next) p->EmptyPoolRecycleBin();
}

// Leaving reset mode empties the bin at once; setting the flag, or clearing one that was not set,
// releases nothing. The caller gets the old state in previous and can restore it later.
void QORPEVMEM::AskNoIntermediateDesallocation(QORPEVMEM* pool, bool flag, bool& previous) {
  previous = pool->SetNoIntermediateRelease(flag);
  if (previous && !flag) pool->EmptyPoolRecycleBin();
}

void QORPEVMEM::GetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b, double& ratio) {
  qor::kernel::Upward().poolStats(count, stats, a, b, ratio);
}

void QORPEVMEM::PrintStats(QORZULOutput& output) { qor::kernel::Upward().printPoolStats(output); }

void QORPEVMEMCheck(const void* address) { QORPEVMEM::CheckAddress(address, nullptr); }
void QORPEVMEMGetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b, double& ratio) {
  qor::kernel::Upward().poolStats(count, stats, a, b, ratio);
}
void QORPEVMEMPrintStats(QORZULOutput& output) { qor::kernel::Upward().printPoolStats(output); }

// --- QORZULemoryPOOL --------------------------------------------------------

QORZULemoryPOOL::QORZULemoryPOOL(const char* name, uint8_t flags) : QORZULemoryPOOL(name, flags, true) {}

// The order matters: the slot records and allocator arrays come first, then the class records that
// rely on them, and the pool joins the session list at the end, so that a walk of that list finds
// its classes in place.
QORZULemoryPOOL::QORZULemoryPOOL(const char* name, uint8_t flags, bool link)
    : QORPEVMEM(static_cast<QORMemoryStrategy>(SessionDefaultStrategy())),
      _Heap(nullptr),
      _ChunkBytes(0),
      _WordsHeld(0),
      _PeakWords(0),
      _Provider(SessionDefaultPoolProvider()),
      _Flags(flags),
      _Name{' ', ' ', ' ', ' '},
      _Zero(0),
      _ChunkSize(SessionChunkSize()),
      _Next(nullptr),
      _Classes(nullptr),
      _MaxAllocatorsPerThread(0),
      _SyncBlocks(nullptr),
      _SizeClasses{},
      _SizeClassesOwner(this),
      _ThreadLocalBloc(nullptr),
      _Linked(false) {
  // A short name is not read past its end.
  for (int i = 0; i < 4 && name && name[i]; ++i) _Name[i] = name[i];
  _AllocatorSlots = AllocatorSlots();
  // A pool that is not per thread, such as "PERM", has a single record slot, while its allocator
  // arrays still have one entry per allocator slot.
  _Slots = (flags & Flag_PerThread) ? _AllocatorSlots : 1;
  _PageRecords = RecordsOrRaise((size_t)NbPageSizes * _Slots, _PageRecordsRaw);
  _ThreadLocalRecords = RecordsOrRaise((size_t)NbThreadLocalSizes * _Slots, _ThreadLocalRecordsRaw);
  _Allocators = CallocOrRaise<AllocatorArray>(_AllocatorSlots);
  if (_Strategy == Strategy_Synchronous) _SyncBlocks = CallocOrRaise<void*>(_AllocatorSlots);

  // "PERM" must set up the class of classes before the loop below: the other pools book their
  // class records from it. The static mark tells the destructor that a record was not booked and
  // must not be given back.
  const bool perm = IsNamed(*this, "PERM");
  if (perm) {
    MakeClassOfClasses();
    InitClass(ClassOfClasses(), sizeof(QORZULNewMetaBloc), alignof(QORZULNewMetaBloc), 100, "QORZULNewMetaBloc",
              this);
    ClassOfClasses()._Static = 1;
  }
  for (int i = 0; i < NbSizeClasses; ++i) {
    QORZULNewMetaBloc* c;
    if (perm) {
      c = new (g_permClasses[i]) QORZULNewMetaBloc();
      InitClass(*c, 8 * (size_t)SizeClassWords(i), 2, 8, SizeClassName(i), this);
      c->_Static = 1;
    } else {
      c = new (qorzulnew(&ClassOfClasses(), sizeof(QORZULNewMetaBloc))) QORZULNewMetaBloc();
      InitClass(*c, 8 * (size_t)SizeClassWords(i), 8, 2, SizeClassName(i), this);
    }
    _SizeClasses[i] = c;
  }
  // Sized at 64 bytes for each thread index plus one more: a thread maximum of 8 gives 576 bytes.
  _ThreadLocalBloc = new (qorzulnew(&ClassOfClasses(), sizeof(QORZULNewMetaBloc))) QORZULNewMetaBloc();
  InitClass(*_ThreadLocalBloc, 64 * ((size_t)ThreadMax() + 1), 64, 1, "ThreadLocalBloc", this);
  if (IsNamed(*this, "G7XP") && _Provider == 'h') _Provider = 'm';
  if (link) Link();
}

// Puts the pool at the head, so walks meet the newest pool first. The test for a second call
// matters: linking the head again would make it its own successor and the list endless.
void QORZULemoryPOOL::Link() {
  if (_Linked) return;
  _Next = SessionPoolList();
  SessionPoolList() = this;
  _Linked = true;
}

// Goes from users to storage: the pool leaves the list, then blocks, class records, chunks, heap
// and pending-list entries go, and the record arrays come last because the earlier steps still
// read them. The object's own bytes are not freed here.
QORZULemoryPOOL::~QORZULemoryPOOL() {
  // Walking by the address of each link removes the head and a middle pool alike. A pool that was
  // not linked is simply not found.
  for (QORZULemoryPOOL** p = &SessionPoolList(); *p; p = &(*p)->_Next) {
    if (*p == this) {
      *p = _Next;
      break;
    }
  }
  _Next = nullptr;
  // Every class made in the pool goes with it (its size classes, the
  // thread-local class and those of qorzulinit): nothing can serve them once
  // the pool's records are gone.
  // The class of classes may be one of them ("PERM"): its blocks hold the
  // other class records, so they go last, once no record is read any more.
  QORZULNewMetaBloc* const classes = &ClassOfClasses();
  const bool block = _Strategy == Strategy_Block;
  auto releaseOwnBlocks = [this](QORZULNewMetaBloc& k) {
    if (k._OwnRecords)
      for (uint32_t i = 0; i < _Slots; ++i) ReleaseBlocks(k, k._OwnRecords[i]);
  };
  if (block) {
    // The class of classes is passed over, as its blocks hold the records this very loop is
    // reading.
    for (QORZULNewMetaBloc* k = GetFirstClass(); k; k = k->_Previous)
      if (k != classes && k->_Kind != QORZULNewMetaBloc::Kind_ThreadLocal) releaseOwnBlocks(*k);
  } else if (_SyncBlocks) {
    for (uint32_t i = 0; i < _AllocatorSlots; ++i) ReleaseSyncBlocks(_SyncBlocks[i]);
  }
  bool ownsClassOfClasses = false;
  QORZULNewMetaBloc* c = _Classes.exchange(nullptr);
  while (c) {
    // Read first, because qorzuldel below may hand the record's memory back.
    QORZULNewMetaBloc* previous = c->_Previous;
    if (c == classes) {
      ownsClassOfClasses = true;
    } else {
      // A thread-local class may have records of its own still on pending lists, and these must be
      // taken off before FiniClass ends the class.
      if (c->_Kind == QORZULNewMetaBloc::Kind_ThreadLocal && c->_OwnRecords)
        ForgetPendingThreadLocalRecords(c->_OwnRecords, c->_OwnRecords + _Slots);
      FiniClass(*c);
      if (!c->_Static) qorzuldel(classes, c);
    }
    c = previous;
  }
  if (ownsClassOfClasses) {
    if (block) releaseOwnBlocks(*classes);
    FiniClass(*classes);
  }
  _ThreadLocalBloc = nullptr;
  for (QORZULNewMetaBloc*& sc : _SizeClasses) sc = nullptr;
  // Every chunk goes back with the pool, and then its heap: nothing can
  // carve from them once the records are gone.
  QORZULPageAllocator::ReleaseAll(*this);
  if (_Heap) {
    qor::os::PrivateHeap::Destroy(_Heap);
    _Heap = nullptr;
    __atomic_fetch_add(&QORCX_HeapDestroy, 1, __ATOMIC_RELAXED);
  }
  // Frees given back after their owner's last drain leave the records on
  // the pending lists: they must not be reached once the records are gone.
  ForgetPendingRecords(_PageRecords, _PageRecords + (size_t)NbPageSizes * _Slots);
  ForgetPendingThreadLocalRecords(_ThreadLocalRecords, _ThreadLocalRecords + (size_t)NbThreadLocalSizes * _Slots);
  for (uint32_t i = 0; i < _AllocatorSlots; ++i) std::free(_Allocators[i]._Items);
  std::free(_Allocators);
  // The raw addresses from calloc are freed, not the rounded record pointers.
  std::free(_PageRecordsRaw);
  std::free(_ThreadLocalRecordsRaw);
  std::free(_SyncBlocks);
}

uint32_t QORZULemoryPOOL::CurrentSlot() const { return ChooseSlot(*this).slot; }

// Returns the state before the call, so that a caller can put it back.
bool QORZULemoryPOOL::SetNoIntermediateRelease(bool flag) {
  const bool previous = (_Flags & Flag_ResetMode) != 0;
  _Flags = flag ? (_Flags | Flag_ResetMode) : (_Flags & ~Flag_ResetMode);
  return previous;
}

void QORZULemoryPOOL::EmptyPoolRecycleBin() {
  if (_Strategy != Strategy_Block) return;
  // A class with no live cell gives all its blocks back. With live cells left
  // nothing is released: the blocks stay for the cells still in use.
  for (QORZULNewMetaBloc* c = GetFirstClass(); c; c = c->_Previous) {
    if (c->_Kind == QORZULNewMetaBloc::Kind_ThreadLocal || !c->_Records) continue;
    if (c->Born() != c->Killed()) continue;
    // Blocks of every slot are released, not just the caller's, and no lock is taken: other
    // threads must not be using the class meanwhile.
    for (uint32_t s = _Slots; s-- > 0;)
      if (c->_Records[s]._Current) ReleaseBlocks(*c, c->_Records[s]);
  }
}

// A failed exchange reloads peak, so the loop stops as soon as the total is stored or another
// thread has stored a higher one. With 100 words held and a peak of 150, adding 72 raises the peak
// to 172.
void QORZULemoryPOOL::RaiseWordsHeld(int64_t words) {
  const int64_t now = _WordsHeld.fetch_add(words, std::memory_order_relaxed) + words;
  int64_t peak = _PeakWords.load(std::memory_order_relaxed);
  while (now > peak && !_PeakWords.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Made on first use under the lock, so two threads cannot each create one. A failed creation gives
// null and is tried again at the next call.
qor::os::PrivateHeap* QORZULemoryPOOL::ChunkHeap() {
  std::lock_guard<std::mutex> g(_HeapOnce);
  if (!_Heap) _Heap = qor::os::PrivateHeap::Create();
  return _Heap;
}

bool QORZULemoryPOOL::NoAllocatorLeft() const {
  for (uint32_t i = 0; i < _AllocatorSlots; ++i)
    if (_Allocators[i]._Count) return false;
  return true;
}

// --- global pools -----------------------------------------------------------

namespace qor::memory {

void LoadCellClassOfClasses() { MakeClassOfClasses(); }

void LoadPools() {
  LoadCellClassOfClasses();
  // "PERM" is built first so that it can serve the class records of "D666"
  // and "GEOM"; it joins the pool list at its own place.
  auto* perm = new (g_globalPools[2].bytes) QORZULemoryPOOL("PERM", 0, false);
  qorzulPool666 = new (g_globalPools[0].bytes) QORZULemoryPOOL("D666", QORZULemoryPOOL::Flag_PerThread);
  qorzulPoolGEOM = new (g_globalPools[1].bytes) QORZULemoryPOOL("GEOM", QORZULemoryPOOL::Flag_PerThread);
  // Each link goes to the head, so a walk meets "G7XP", "TOPO", "TEMP", "PERM", "GEOM" and "D666"
  // in that order.
  perm->Link();
  qorzulPoolPERM = perm;
  qorzulPoolTEMP = new (g_globalPools[3].bytes) QORZULemoryPOOL("TEMP", QORZULemoryPOOL::Flag_PerThread);
  qorzulPoolTOPO = new (g_globalPools[4].bytes) QORZULemoryPOOL("TOPO", QORZULemoryPOOL::Flag_PerThread);
  qorzulPoolG7 = new (g_globalPools[5].bytes) QORZULemoryPOOL("G7XP", QORZULemoryPOOL::Flag_PerThread);
  // Set once the six pools are complete. The release store pairs with the acquire load in
  // PoolsAlive, so a thread that reads true also sees the finished pools.
  g_poolsAlive.store(true, std::memory_order_release);
}

bool PoolsAlive() { return g_poolsAlive.load(std::memory_order_acquire); }

// The flag and the allocator slots are dealt with first, so that a thread ending during unload
// does not drain into pools being destroyed.
void UnloadPools() {
  g_poolsAlive.store(false, std::memory_order_release);
  ForgetAllocatorSlots();
  if (QORZULemoryPOOL* v = g_visu.exchange(nullptr)) v->~QORZULemoryPOOL();
  // "PERM" goes last: it holds the class records of every other pool.
  QORZULemoryPOOL** order[] = {&qorzulPoolG7, &qorzulPoolTOPO, &qorzulPoolTEMP,
                               &qorzulPoolGEOM, &qorzulPool666, &qorzulPoolPERM};
  for (QORZULemoryPOOL** p : order) {
    if (!*p) continue;
    // The global pointer is cleared before the destructor runs, so code that tests it, as
    // QORZULemBook does with qorzulPoolTEMP, takes the pool as absent.
    QORZULemoryPOOL* pool = *p;
    *p = nullptr;
    pool->~QORZULemoryPOOL();
  }
}

// Built by the first caller while others wait. The once flag is not reset, so after an unload that
// destroyed the pool this returns null and does not build another.
QORZULemoryPOOL* VisuPool() {
  std::call_once(g_visuOnce, [] {
    g_visu.store(new (g_visuStorage.bytes) QORZULemoryPOOL(qorzulPoolVISU, QORZULemoryPOOL::Flag_PerThread));
  });
  return g_visu.load(std::memory_order_acquire);
}

// Asking for "VISU" creates that pool when needed; the others are only looked up. Four characters
// decide, so "TEMPO" finds "TEMP". A null or unknown name gives null.
QORZULemoryPOOL* PoolByName(const char* name) {
  if (!name) return nullptr;
  if (std::strncmp(name, qorzulPoolVISU, 4) == 0) return VisuPool();
  for (QORZULemoryPOOL* p = SessionPoolList(); p; p = p->_Next)
    if (IsNamed(*p, name)) return p;
  return nullptr;
}

// Sums cells born less cells killed over the size classes. "PERM" is left out.
uint64_t CurrentNbBookOfArrayPool() {
  uint64_t n = 0;
  for (QORZULemoryPOOL* p = SessionPoolList(); p; p = p->_Next) {
    if (IsNamed(*p, "PERM")) continue;
    for (QORZULNewMetaBloc* c : p->_SizeClasses)
      if (c) n += c->Born() - c->Killed();
  }
  return n;
}

}  // namespace qor::memory

uint64_t QORZULemoryPOOL_Session::GetCurrentNbBookOfArrayPool() { return qor::memory::CurrentNbBookOfArrayPool(); }

namespace qor::memory {

// Visits blocks from newest to oldest until fn returns false. The link to the next block is read
// after fn returns, so fn must not release the block it is given.
void ForEachBlock(const QORZULNewMetaBloc& cls, const QORZULPoolRecord& rec,
                  const std::function<bool(char* first, char* end)>& fn) {
  if (cls._Pool->GetStrategy() != QORPEVMEM::Strategy_Block) return;
  const BlockShape s = ShapeOf(cls);
  // Just after allocate, with 64 block words and 8-word cells, the carve stands at word 48, so the
  // range starts at word 56 and covers the one cell handed out. A null carve means the whole block
  // was handed out.
  bool newest = true;
  for (void* b = rec._Current; b; b = NextBlock(cls, b)) {
    char* p = static_cast<char*>(b) + 8 * (size_t)s.pad;
    char* end = p + 8 * (size_t)cls._BlockWords;
    // The newest block is carved top down: below the carve nothing was handed out.
    char* first = newest && rec._Carve ? static_cast<char*>(rec._Carve) + 8 * (size_t)cls._CellWords : p;
    newest = false;
    if (!fn(first, end)) return;
  }
}

}  // namespace qor::memory
