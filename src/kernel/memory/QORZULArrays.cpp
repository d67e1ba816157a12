// Size-class access, the typed arrays over it and the packed arrays.
#include <algorithm>
#include <cstring>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"

using namespace qor::memory;

namespace qor::memory {

// Serves a block from the pool's class for that word count, or from QORZULemBook when the count
// has no class (negative index).
void* SizeClassNew(QORZULemoryPOOL* pool, uint64_t words) {
  if (!pool) RaiseNullPointer(kSrcZULemory, 0);
  const int i = SizeClassIndex(words);
  if (i < 0) {
    // Accepted counts stop at 2^45 words, which is 2^48 bytes, so 8 * words on the next line
    // cannot wrap.
    if (words == 0 || words > (uint64_t(1) << 48) / 8) RaiseNoMoreMemory(words * 8, kSrcZULemory, 344);
    return QORZULemBook(8 * words, 'x');
  }
  QORZULNewMetaBloc* cls = pool->SizeClass(i);
  return qorzulnew(cls, cls->_RequestBytes);
}

// The word count must be the one used for the allocation: it alone decides whether the block goes
// back to a class, and to which, or to QORZULemClear.
void SizeClassDel(QORZULemoryPOOL* pool, uint64_t words, void* block) {
  if (!block || !pool) return;
  const int i = SizeClassIndex(words);
  if (i < 0) {
    QORZULemClear(block, 'x');
    return;
  }
  qorzuldel(pool->SizeClass(i), block);
}

}  // namespace qor::memory

namespace {

constexpr uint64_t kCountMask = (uint64_t(1) << 61) - 1;

// Word counts of n elements; a count whose block size cannot be represented
// raises exhaustion instead of giving a smaller block.
uint64_t WordsOf(uint64_t n, uint64_t num, uint64_t den) {
  // The second test keeps n * num + den - 1 within 64 bits, so the rounding below cannot wrap to a
  // small count.
  if (n > kCountMask || n > (UINT64_MAX - (den - 1)) / num) RaiseNoMoreMemory(UINT64_MAX, kSrcZULemory, 344);
  // Rounds up to whole words: 3 floats at 4/8 give (12 + 7) / 8 = 2 words, and 0 elements give 0
  // words.
  return (n * num + den - 1) / den;
}

QORZULemoryPOOL* Geom() { return qorzulPoolGEOM; }

// Contents survive up to copyBytes, which must fit both blocks; what lies beyond is not
// initialised here.
void* ResizeWords(QORZULemoryPOOL* pool, void* block, uint64_t oldWords, uint64_t newWords, size_t copyBytes) {
  // A count of 0 goes with a null block, as NewOf returns, so there is nothing to copy or release.
  if (!block || oldWords == 0) return newWords ? SizeClassNew(pool, newWords) : nullptr;
  if (newWords == 0) {
    SizeClassDel(pool, oldWords, block);
    return nullptr;
  }
  const int io = SizeClassIndex(oldWords);
  // Same class, so the block already has room. Without the io >= 0 test, two large counts with the
  // same negative index would pass for equal and the old block could be too small.
  if (io >= 0 && io == SizeClassIndex(newWords)) return block;
  // Allocated before the old block is released: if this raises, the caller still owns its block
  // unchanged.
  void* fresh = SizeClassNew(pool, newWords);
  std::memcpy(fresh, block, copyBytes);
  SizeClassDel(pool, oldWords, block);
  return fresh;
}

// num / den is the number of words per element, and New, Del and Resize of one array type must use
// the same ratio.
template <class T>
T* NewOf(uint64_t n, uint64_t num, uint64_t den, QORZULemoryPOOL* pool) {
  if (n == 0) return nullptr;
  return static_cast<T*>(SizeClassNew(pool, WordsOf(n, num, den)));
}

template <class T>
void DelOf(T* block, uint64_t n, uint64_t num, uint64_t den, QORZULemoryPOOL* pool) {
  if (!block || n == 0) return;
  SizeClassDel(pool, WordsOf(n, num, den), block);
}

template <class T>
T* ResizeOf(T* block, uint64_t o, uint64_t n, uint64_t num, uint64_t den, QORZULemoryPOOL* pool) {
  // Both counts are checked before the block is touched, so an overflow leaves it as it was.
  const uint64_t ow = WordsOf(o, num, den), nw = WordsOf(n, num, den);
  return static_cast<T*>(ResizeWords(pool, block, ow, nw, (size_t)std::min(o, n) * sizeof(T)));
}

}  // namespace

uint8_t* QORZULArrayBytesNew(size_t n) { return NewOf<uint8_t>(n, 1, 8, Geom()); }
void QORZULArrayBytesDel(uint8_t* b, size_t n) { DelOf(b, n, 1, 8, Geom()); }
uint8_t* QORZULArrayBytesResize(uint8_t* b, size_t o, size_t n) { return ResizeOf(b, o, n, 1, 8, Geom()); }

double* QORZULArrayDoubleNew(size_t n) { return NewOf<double>(n, 1, 1, Geom()); }
void QORZULArrayDoubleDel(double* b, size_t n) { DelOf(b, n, 1, 1, Geom()); }
double* QORZULArrayDoubleResize(double* b, size_t o, size_t n) { return ResizeOf(b, o, n, 1, 1, Geom()); }

float* QORZULArrayFloatNew(size_t n) { return NewOf<float>(n, 4, 8, Geom()); }
void QORZULArrayFloatDel(float* b, size_t n) { DelOf(b, n, 4, 8, Geom()); }
float* QORZULArrayFloatResize(float* b, size_t o, size_t n) { return ResizeOf(b, o, n, 4, 8, Geom()); }

void** QORZULArrayPtrsResize(void** b, size_t o, size_t n) { return ResizeOf(b, o, n, 1, 1, Geom()); }

// One block holds n doubles followed by n shorts, 10 bytes per element. For n = 3 that is (30 + 7)
// / 8 = 4 words, with the shorts at byte 24.
double* QORZULArrayDoubleShortNew(size_t n, int16_t** shorts) {
  double* b = NewOf<double>(n, 10, 8, Geom());
  if (shorts) *shorts = b ? reinterpret_cast<int16_t*>(b + n) : nullptr;
  return b;
}
// The shorts lie inside the block of b, so they go with it and need no release of their own.
void QORZULArrayDoubleShortDel(double* b, size_t n, int16_t* shorts) {
  (void)shorts;
  DelOf(b, n, 10, 8, Geom());
}

uintptr_t* QORZULArrayUPtrsUCharNew(size_t n) { return NewOf<uintptr_t>(n, 9, 8, Geom()); }
void QORZULArrayUPtrsUCharDel(uintptr_t* b, size_t n) { DelOf(b, n, 9, 8, Geom()); }
// ResizeOf would not do here: the n bytes that follow the n pointers start at b + n, so they must
// move whenever the count changes.
uintptr_t* QORZULArrayUPtrsUCharResize(uintptr_t* b, size_t o, size_t n) {
  if (!b || o == 0) {
    if (n) return QORZULArrayUPtrsUCharNew(n);
    return nullptr;
  }
  if (n == 0) {
    QORZULArrayUPtrsUCharDel(b, o);
    return nullptr;
  }
  const uint64_t ow = WordsOf(o, 9, 8), nw = WordsOf(n, 9, 8);
  const size_t keep = std::min(o, n);
  const int io = SizeClassIndex(ow);
  if (io >= 0 && io == SizeClassIndex(nw)) {
    // Old and new byte ranges may overlap, hence memmove. Going from 16 to 17 entries in one class
    // moves 16 bytes from offset 128 to 136.
    std::memmove(reinterpret_cast<uint8_t*>(b + n), reinterpret_cast<uint8_t*>(b + o), keep);
    return b;
  }
  auto* fresh = static_cast<uintptr_t*>(SizeClassNew(Geom(), nw));
  std::memcpy(fresh, b, keep * sizeof(uintptr_t));
  // Copied apart from the pointers, since the bytes start at a different offset in each block.
  std::memcpy(reinterpret_cast<uint8_t*>(fresh + n), reinterpret_cast<uint8_t*>(b + o), keep);
  SizeClassDel(Geom(), ow, b);
  return fresh;
}

// The caller must hand the same pool to the matching Del or Resize, because the block does not go
// through qorzulPoolGEOM.
double* QORZULTemporaryArrayDoubleNew(size_t n, QORPEVMEM* pool) {
  return NewOf<double>(n, 1, 1, static_cast<QORZULemoryPOOL*>(pool));
}
void QORZULTemporaryArrayDoubleDel(double* b, size_t n, QORPEVMEM* pool) {
  DelOf(b, n, 1, 1, static_cast<QORZULemoryPOOL*>(pool));
}
double* QORZULTemporaryArrayDoubleResize(double* b, size_t o, size_t n, QORPEVMEM* pool) {
  return ResizeOf(b, o, n, 1, 1, static_cast<QORZULemoryPOOL*>(pool));
}

void QORZULArrayStatsOutside(uint64_t* a, uint64_t* b, uint64_t* c) {
  if (a) *a = 0;
  if (b) *b = 0;
  if (c) *c = 0;
}

// One header word and one word per slot: a count of 3 takes 32 bytes, and a count of 0 still takes
// 8, so the result is never null. The slots are left for the caller to fill.
_QORZULPackedArrayOfPointers* new_QORZULPackedArrayOfPointers(int count) {
  if (count < 0) RaiseNullPointer(kSrcZULemory, 0);
  auto* a = reinterpret_cast<_QORZULPackedArrayOfPointers*>(QORZULArrayBytesNew(8 * (size_t)count + 8));
  if (!a) RaiseNullPointer(kSrcZULemory, 0);
  a->_Count = count;
  return a;
}

_QORZULPackedArrayOfPointers* duplicate_QORZULPackedArrayOfPointers(const _QORZULPackedArrayOfPointers* array) {
  if (!array) RaiseNullPointer(kSrcZULemory, 0);
  _QORZULPackedArrayOfPointers* copy = new_QORZULPackedArrayOfPointers(array->_Count);
  // Copies the slot values only; both arrays then point to the same objects.
  std::memcpy(copy->_Slots, array->_Slots, 8 * (size_t)array->_Count);
  return copy;
}

void delete_QORZULPackedArrayOfPointers(_QORZULPackedArrayOfPointers*& array) {
  if (!array) return;
  // The size to release is computed from the count, so a negative one is reported and the block is
  // not given back.
  if (array->_Count < 0) {
    ReportMemKO();
  } else {
    QORZULArrayBytesDel(reinterpret_cast<uint8_t*>(array), 8 * (size_t)array->_Count + 8);
  }
  array = nullptr;
}
