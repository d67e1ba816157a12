// Cuts a chunk of a pool's provider into 4 KiB pages for the page strategy.
#ifndef QOR_kernel_memory_QORZULPageAllocator_h
#define QOR_kernel_memory_QORZULPageAllocator_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORPEVMEM.h"

class QORRawCollPV;
class QORRawCollint;

class QORZULPageAllocator {
 public:
  static constexpr uint32_t kMagic = 0xACE0BEEFu;
  static constexpr uint32_t kMaxPages = 2047;  // the signed 12-bit page distance reaches no further

  // A fresh page for cells of `cellWords`, from the calling slot's allocators.
  static void* NeedPage(uint32_t cellWords, QORZULemoryPOOL& pool);
  static void* NeedPageForSlot(uint32_t cellWords, QORZULemoryPOOL& pool, uint32_t slot);
  // The allocator of the page holding `address`, or null when the trailer's
  // distance does not lead to an intact record.
  static QORZULPageAllocator* SearchAllocator(const void* address, int32_t& pageIndex, uint16_t& tag);
  void FreeThePage(int32_t pageIndex, uint16_t tag);
  static void DeleteAllObjects(QORZULemoryPOOL& pool);
  static void ResetAllObjects(QORZULemoryPOOL& pool);
  // Releases the chunks of every slot (the pool is going away).
  static void ReleaseAll(QORZULemoryPOOL& pool);
  // Adds the pools' chunk bytes and bytes in use to the totals; each list
  // given is emptied, then gets one entry per pool of the pool list.
  static void GetCurrentWorkingSet(uint64_t& total, uint64_t& used, QORRawCollPV* names = nullptr,
                                   QORRawCollint* pages = nullptr, QORRawCollint* pagesInUse = nullptr,
                                   QORRawCollint* bytes = nullptr, QORRawCollint* bytesInUse = nullptr);
  uint32_t GetNumberOfLockedPage() const { return _Locked; }
  uint32_t GetNumberOfPages() const { return _Pages; }
  void* FirstPage() const { return _First; }
  bool Intact() const { return _Magic == kMagic; }
  // Checks the record the way the memory check does: 0 when sound.
  int Check(const QORZULemoryPOOL& pool) const;
  QORZULemoryPOOL* Pool() const { return _Pool; }
  // Bytes of the raw chunk the pages are cut from.
  size_t ChunkSize() const { return _ChunkSize; }
  uint32_t Owner() const { return _Owner; }

  void* operator new(size_t, void* where) noexcept { return where; }
  void operator delete(void*, void*) noexcept {}
  QORZULPageAllocator& operator=(const QORZULPageAllocator&) = default;

  // Builds the record inside the chunk and gives it to the owner slot; null
  // when the chunk holds no page.
  static QORZULPageAllocator* newAllocator(void* chunk, size_t size, QORZULemoryPOOL& pool, char provider,
                                           uint32_t owner);
  // Hands out the lowest free page for cells of `cellWords`; null when full.
  void* ReserveOnePage(uint32_t cellWords);
  char* RecordEnd() const { return reinterpret_cast<char*>(const_cast<QORZULPageAllocator*>(this) + 1); }

 private:
  QORZULPageAllocator() = default;
  void Destroy(bool report);

  uint32_t _Magic;
  uint32_t _Owner;
  QORZULemoryPOOL* _Pool;
  char _Provider;
  char* _First;
  char* _End;
  void* _Chunk;
  size_t _ChunkSize;
  uint32_t _Pages;
  uint32_t _BitmapWords;
  uint32_t _Locked;
  uint32_t _InitialBitmap[64];
  uint32_t _Bitmap[64];
  uint16_t _Tags[2048];
};

namespace qor::memory {
// Diagnostic of QORPEVMEM::CheckAddress for a page cell of `cls`: 0, 3, 4 or 5.
int CheckPageAddress(const void* address, const QORZULNewMetaBloc& cls);
}

#endif
