/*
 * Serves small blocks from chunks and larger ones straight from the C heap, each behind a 16-byte
 * header that records its pool and size class. An allocation tries the free list of its class
 * first and then carves from the current chunk; a release puts a small block back on that list.
 * One mutex per pool guards the lists, the chunk cursor, the set of large blocks and the count.
 * The flush takes no lock, so no other thread may still be using the pool when it runs.
 */
#include "platform/hostsys/QORSysPool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "QORMathematics/QORError.h"

namespace {

constexpr std::size_t kHeader = 16;     // keeps blocks 16-byte aligned
constexpr std::size_t kClassStep = 16;  // size classes of 16 bytes ...
constexpr std::size_t kClasses = 64;    // ... up to 1 KiB
constexpr uint32_t kMagic = 0x51A5B00Lu;
constexpr uint32_t kLarge = 0xFFFFFFFFu;

struct Header {
  QORSysPool* owner;
  uint32_t magic;
  uint32_t sizeClass;  // 1 .. kClasses, or kLarge
};
static_assert(sizeof(Header) == kHeader, "the header keeps blocks 16-byte aligned");

}  // namespace

struct QORSysPool {
  std::mutex lock;
  std::size_t chunkSize;
  std::vector<void*> chunks;
  char* cursor = nullptr;  // free space of the current chunk
  char* limit = nullptr;
  // Indexed directly by size class, so entry 0 stays empty: classes start at 1.
  std::vector<Header*> freeLists[kClasses + 1];
  std::unordered_set<Header*> large;
  std::size_t outstanding = 0;
};

QORSysPool* QORSysCreatePool(int, int chunkSize, void*) {
  std::size_t size = chunkSize < 4096 ? 4096 : chunkSize > (1 << 20) ? (1 << 20) : static_cast<std::size_t>(chunkSize);
  QORSysPool* p = new (std::nothrow) QORSysPool;
  if (p) p->chunkSize = size;
  return p;
}

void* QORSpecializedNew(std::size_t size, QORSysPool* pool, void*, int, int) {
  // The upper bound keeps the additions of header and rounding below from wrapping around.
  if (!pool || size > (std::size_t{1} << 48)) return nullptr;
  std::lock_guard<std::mutex> g(pool->lock);
  // Rounds up to whole steps: 1 to 16 bytes give class 1, 17 gives 2, 1024 gives 64, and 1025
  // gives 65, which goes to the heap. Zero bytes still get a block of class 1.
  std::size_t cls = size == 0 ? 1 : (size + kClassStep - 1) / kClassStep;
  Header* h = nullptr;
  if (cls > kClasses || kHeader + cls * kClassStep > pool->chunkSize) {
    // The total is rounded up to a multiple of the alignment, as aligned_alloc expects: 2000 bytes
    // need 2016 with the header, which is already a multiple of 16.
    h = static_cast<Header*>(std::aligned_alloc(16, (kHeader + size + 15) & ~std::size_t{15}));
    if (!h) return nullptr;
    try {
      pool->large.insert(h);
    } catch (...) {
      std::free(h);
      return nullptr;
    }
    cls = kLarge;
  } else if (!pool->freeLists[cls].empty()) {
    h = pool->freeLists[cls].back();
    pool->freeLists[cls].pop_back();
  } else {
    std::size_t bytes = kHeader + cls * kClassStep;
    // Both pointers start as null, so the first small block also comes through here. A tail too
    // short for this block is abandoned when the cursor moves to the new chunk.
    if (static_cast<std::size_t>(pool->limit - pool->cursor) < bytes) {
      void* chunk = std::aligned_alloc(16, pool->chunkSize);
      if (!chunk) return nullptr;
      try {
        pool->chunks.push_back(chunk);
      } catch (...) {
        std::free(chunk);
        return nullptr;
      }
      pool->cursor = static_cast<char*>(chunk);
      pool->limit = pool->cursor + pool->chunkSize;
    }
    h = reinterpret_cast<Header*>(pool->cursor);
    pool->cursor += bytes;
  }
  *h = {pool, kMagic, static_cast<uint32_t>(cls)};
  ++pool->outstanding;
  return reinterpret_cast<char*>(h) + kHeader;
}

void QORSpecializedDelete(void* block, QORSysPool* pool, int) {
  if (!block || !pool) return;
  Header* h = reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
  std::lock_guard<std::mutex> g(pool->lock);
  bool isLarge = pool->large.count(h) != 0;
  // Small blocks are checked by their header; the header of a foreign or
  // released block is not trusted to index anything.
  if (!isLarge && (h->owner != pool || h->magic != kMagic || h->sizeClass < 1 || h->sizeClass > kClasses)) {
    QORSysCheckFailureSimple("block of this pool", "QORSysPool", __LINE__);
    return;
  }
  h->magic = 0;  // a second release is caught above
  --pool->outstanding;
  if (isLarge) {
    pool->large.erase(h);
    std::free(h);
    return;
  }
  try {
    pool->freeLists[h->sizeClass].push_back(h);
  } catch (...) {
    // Without room on the list the block stays unused until the flush.
  }
}

void QORSysFlushPool(QORSysPool* pool, int) {
  if (!pool) return;
  for (void* c : pool->chunks) std::free(c);
  for (Header* h : pool->large) std::free(h);
  delete pool;
}

namespace qor::hostsys {

std::size_t PoolOutstanding(const QORSysPool* pool) {
  if (!pool) return 0;
  // The pool's mutex is not mutable, so locking it through a const pool needs the cast.
  std::lock_guard<std::mutex> g(const_cast<QORSysPool*>(pool)->lock);
  return pool->outstanding;
}

}  // namespace qor::hostsys
