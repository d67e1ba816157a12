// The last 16 bytes of a pool page: the small-block allocator's count, owner,
// list links and free-list head, and the page allocator's distance.
//   word 0: bits 0-15 cells in use, 16-27 owner slot, 28-63 previous page << 16
//   word 1: bits 0-35 next page >> 12, 36-47 signed distance, 48-63 first free offset
// Word 0 is read by other threads (the owner of a cell they free): it is
// always accessed atomically.
#ifndef QOR_kernel_memory_QORZULPageTrailer_h
#define QOR_kernel_memory_QORZULPageTrailer_h

#include <bit>
#include <cstdint>
#include <cstring>

#include "kernel/memory/QORZULNewInternal.h"

namespace qor::memory {

inline uint64_t* TrailerWords(char* page) { return reinterpret_cast<uint64_t*>(page + kTrailerOffset); }
inline char* PageOf(const void* p) {
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kPageBytes - 1));
}

inline uint64_t LoadW0(char* page) { return __atomic_load_n(TrailerWords(page), __ATOMIC_RELAXED); }
inline void StoreW0(char* page, uint64_t v) { __atomic_store_n(TrailerWords(page), v, __ATOMIC_RELAXED); }
inline uint64_t& W1(char* page) { return TrailerWords(page)[1]; }

#if defined(__SANITIZE_THREAD__)
#define QOR_MEMORY_PORTABLE_OWNED_ADD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QOR_MEMORY_PORTABLE_OWNED_ADD 1
#endif
#endif

// Adds to a word or a byte that only its owner thread writes and others may
// read: on x86-64 one unlocked add to memory, whose aligned store the readers
// see whole; elsewhere (and for the thread sanitizer) a relaxed load and
// store. IncrementOwned returns true when the byte wrapped to 0.
#if defined(__x86_64__) && !defined(QOR_MEMORY_PORTABLE_OWNED_ADD)
inline void AddOwned(uint64_t* p, int64_t d) { asm("addq %1, %0" : "+m"(*p) : "er"(d)); }
inline bool IncrementOwned(uint8_t* p) {
  bool zero;
  asm("addb $1, %0" : "+m"(*p), "=@ccz"(zero));
  return zero;
}
#else
inline void AddOwned(uint64_t* p, int64_t d) {
  __atomic_store_n(p, __atomic_load_n(p, __ATOMIC_RELAXED) + (uint64_t)d, __ATOMIC_RELAXED);
}
inline bool IncrementOwned(uint8_t* p) {
  const uint8_t v = (uint8_t)(__atomic_load_n(p, __ATOMIC_RELAXED) + 1);
  __atomic_store_n(p, v, __ATOMIC_RELAXED);
  return v == 0;
}
#endif

inline uint32_t CellsInUse(uint64_t w0) { return (uint32_t)(w0 & 0xFFFF); }
inline uint32_t OwnerSlot(uint64_t w0) { return (uint32_t)((w0 >> 16) & 0xFFF); }
inline char* PrevPage(uint64_t w0) { return reinterpret_cast<char*>((w0 >> 28) << 12); }
inline uint64_t WithPrev(uint64_t w0, char* prev) {
  return (w0 & 0xFFFFFFFull) | (reinterpret_cast<uintptr_t>(prev) << 16);
}

inline char* NextPage(uint64_t w1) { return reinterpret_cast<char*>((w1 & 0xFFFFFFFFFull) << 12); }
inline uint64_t WithNext(uint64_t w1, char* next) {
  return (w1 & ~0xFFFFFFFFFull) | (reinterpret_cast<uintptr_t>(next) >> 12);
}
inline uint16_t FreeHead(uint64_t w1) { return (uint16_t)(w1 >> 48); }
// The head alone, by the owner: a two-byte store that does not wait for the
// word's previous value, and that the next pop or free reads back whole. The
// head is the word's top 16 bits, its last two bytes in memory.
static_assert(std::endian::native == std::endian::little, "the trailer words are little-endian");
inline void SetFreeHead(char* page, uint16_t off) { std::memcpy(page + kTrailerOffset + 14, &off, 2); }
inline uint64_t WithFreeHead(uint64_t w1, uint16_t off) { return (w1 & 0x0000FFFFFFFFFFFFull) | ((uint64_t)off << 48); }

inline int32_t Distance(char* page) {
  const int32_t raw = (int32_t)((W1(page) >> 36) & 0xFFF);
  return raw >= 0x800 ? raw - 0x1000 : raw;
}
inline void SetDistance(char* page, int32_t d) {
  W1(page) = (W1(page) & ~(0xFFFull << 36)) | ((uint64_t)(d & 0xFFF) << 36);
}

}  // namespace qor::memory

#endif
