// AVX copies into and out of the padded form, and the vector-state services
// around AVX code. Every 32-byte access is aligned; a column that starts
// inside a block is moved by lane shifts between neighbouring blocks, and the
// partial blocks at its two ends go through lane masks, so nothing outside the
// caller's n values of a column is read (copy in) or written (copy back).
#include <immintrin.h>

#include "linalg/kernels/QORAvxKernels.h"
#include "linalg/kernels/QORKernelState.h"

namespace {

#define QOR_AVX __attribute__((target("avx")))

// Lanes k..3 of a followed by lanes 0..k-1 of b (k = 1..3).
QOR_AVX inline __m256d ShiftDown(__m256d a, __m256d b, int64_t k) {
  const __m256d mid = _mm256_permute2f128_pd(a, b, 0x21);  // a2 a3 b0 b1
  if (k == 2) return mid;
  if (k == 1) return _mm256_shuffle_pd(a, mid, 0x5);  // a1 a2 a3 b0
  return _mm256_shuffle_pd(mid, b, 0x5);              // a3 b0 b1 b2
}

QOR_AVX inline __m256i Mask(const QORAvxMaskRow* masks, int row) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[row]));
}

QOR_AVX inline __m256i Ones() { return _mm256_set1_epi64x(-1); }

// Lanes of source block i (counted from the boundary below the column start)
// that hold the column's values: k <= 4i + lane < k + n.
QOR_AVX inline __m256i BlockMask(const QORAvxMaskRow* masks, int64_t i, int64_t k, int64_t n) {
  __m256i m = Ones();
  if (i == 0 && k > 0) m = Mask(masks, int(k - 1));
  const int64_t end = k + n - 4 * i;
  if (end < 4)
    m = _mm256_castpd_si256(_mm256_and_pd(_mm256_castsi256_pd(m), _mm256_castsi256_pd(Mask(masks, int(3 + end)))));
  return m;
}

QOR_AVX inline __m256d LoadBlock(const double* base, int64_t i, int64_t k, int64_t n, const QORAvxMaskRow* masks) {
  if ((i > 0 || k == 0) && k + n - 4 * i >= 4) return _mm256_load_pd(base + 4 * i);
  return _mm256_maskload_pd(base + 4 * i, BlockMask(masks, i, k, n));
}

QOR_AVX inline __m256d SourceBlock(const double* base, int64_t i, int64_t blocks, int64_t k, int64_t n,
                                   const QORAvxMaskRow* masks) {
  return i < blocks ? LoadBlock(base, i, k, n, masks) : _mm256_setzero_pd();
}

QOR_AVX inline void StoreBlock(double* base, int64_t i, int64_t k, int64_t n, __m256d v, const QORAvxMaskRow* masks) {
  if ((i > 0 || k == 0) && k + n - 4 * i >= 4)
    _mm256_store_pd(base + 4 * i, v);
  else
    _mm256_maskstore_pd(base + 4 * i, BlockMask(masks, i, k, n), v);
}

// The whole blocks of a column on the same alignment both sides, eight at a
// time, all loads of a step before its stores; returns the blocks moved.
QOR_AVX inline int64_t MoveWholeBlocks(const double* from, double* to, int64_t n) {
  int64_t j = 0;
  for (; j + 8 <= (n >> 2); j += 8) {
    __m256d v[8];
    for (int s = 0; s < 8; ++s) v[s] = _mm256_load_pd(from + 4 * (j + s));
    for (int s = 0; s < 8; ++s) _mm256_store_pd(to + 4 * (j + s), v[s]);
  }
  return j;
}

QOR_AVX void CopyColumnIn(const double* src, double* dst, int64_t n, const QORAvxMaskRow* masks) {
  const int64_t k = int64_t(reinterpret_cast<uintptr_t>(src) & 31) >> 3;
  const double* base = src - k;
  const int64_t blocks = (n + 3) >> 2;             // destination blocks
  const int64_t sourceBlocks = (k + n + 3) >> 2;   // source blocks that hold values
  if (k == 0) {
    for (int64_t j = MoveWholeBlocks(base, dst, n); j < blocks; ++j) _mm256_store_pd(dst + 4 * j, SourceBlock(base, j, sourceBlocks, k, n, masks));
    return;
  }
  __m256d previous = SourceBlock(base, 0, sourceBlocks, k, n, masks);
  int64_t j = 0;
  const int64_t lastFull = ((k + n) >> 2) - 1;  // last source block read whole
  for (; j + 8 <= blocks && j + 8 <= lastFull; j += 8) {
    __m256d v[8];
    for (int s = 0; s < 8; ++s) v[s] = _mm256_load_pd(base + 4 * (j + 1 + s));
    _mm256_store_pd(dst + 4 * j, ShiftDown(previous, v[0], k));
    for (int s = 1; s < 8; ++s) _mm256_store_pd(dst + 4 * (j + s), ShiftDown(v[s - 1], v[s], k));
    previous = v[7];
  }
  for (; j < blocks; ++j) {
    const __m256d next = SourceBlock(base, j + 1, sourceBlocks, k, n, masks);
    _mm256_store_pd(dst + 4 * j, ShiftDown(previous, next, k));
    previous = next;
  }
}

QOR_AVX void CopyColumnBack(double* dst, const double* src, int64_t n, const QORAvxMaskRow* masks) {
  const int64_t k = int64_t(reinterpret_cast<uintptr_t>(dst) & 31) >> 3;
  double* base = dst - k;
  const int64_t sourceBlocks = (n + 3) >> 2;
  const int64_t blocks = (k + n + 3) >> 2;  // destination blocks that receive values
  if (k == 0) {
    for (int64_t i = MoveWholeBlocks(src, base, n); i < blocks; ++i) StoreBlock(base, i, k, n, _mm256_load_pd(src + 4 * i), masks);
    return;
  }
  // Destination block i takes the last k lanes of source block i - 1 and the
  // first 4 - k of source block i; a source block past the column is not read.
  __m256d previous = _mm256_setzero_pd();
  for (int64_t i = 0; i < blocks; ++i) {
    const __m256d next = i < sourceBlocks ? _mm256_load_pd(src + 4 * i) : _mm256_setzero_pd();
    StoreBlock(base, i, k, n, ShiftDown(previous, next, 4 - k), masks);
    previous = next;
  }
}

QOR_AVX void CopyIn(const double* src, double* aligned, int64_t n, int64_t m, int64_t ld,
                    const QORAvxMaskRow* masks) {
  if (n <= 0) return;
  const int64_t p = (n + 3) & ~int64_t(3);
  for (int64_t j = 0; j < m; ++j) CopyColumnIn(src + j * ld, aligned + j * p, n, masks);
}

}  // namespace

extern "C" {

QOR_API QOR_AVX void QORAlignMatrixAvx(const double* src, double* aligned, int n, int m, int ld,
                                       QORAvxMaskRow* masks) {
  CopyIn(src, aligned, n, m, ld, masks);
  _mm256_zeroupper();
}

QOR_API QOR_AVX void QORBackFromAlignAvx(double* dst, const double* aligned, int n, int m, int ld,
                                         QORAvxMaskRow* masks) {
  if (n > 0) {
    const int64_t p = (int64_t(n) + 3) & ~int64_t(3);
    for (int64_t j = 0; j < m; ++j) CopyColumnBack(dst + j * int64_t(ld), aligned + j * p, n, masks);
  }
  _mm256_zeroupper();
}

QOR_API QOR_AVX void QORAlignSqVectorAvx(const double* A, const double* B, double* aligned, double** alignedB,
                                         int n, int nrhs, int ld, QORAvxMaskRow* masks) {
  CopyIn(A, aligned, n, n, ld, masks);
  double* next = aligned + (n > 0 ? ((int64_t(n) + 3) & ~int64_t(3)) * n : 0);
  *alignedB = next;
  CopyIn(B, next, n, nrhs, ld, masks);
  _mm256_zeroupper();
}

// SysV keeps no vector register across calls, so the kernels need no saving;
// the pair still keeps the low halves of xmm6..xmm15 (the registers a Windows
// callee preserves) in the area's slots, for callers that rely on the layout.
QOR_API void QORAvxSave(void* area) {
  char* slot = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(area) + 31) & ~uintptr_t(31));
  __asm__ volatile(
      "movdqa %%xmm6, 0(%0)\n\tmovdqa %%xmm7, 32(%0)\n\tmovdqa %%xmm8, 64(%0)\n\tmovdqa %%xmm9, 96(%0)\n\t"
      "movdqa %%xmm10, 128(%0)\n\tmovdqa %%xmm11, 160(%0)\n\tmovdqa %%xmm12, 192(%0)\n\t"
      "movdqa %%xmm13, 224(%0)\n\tmovdqa %%xmm14, 256(%0)\n\tmovdqa %%xmm15, 288(%0)"
      :
      : "r"(slot)
      : "memory");
}

QOR_API void QORAvxRestore(void* area) {
  const char* slot = reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(area) + 31) & ~uintptr_t(31));
  __asm__ volatile(
      "movdqa 0(%0), %%xmm6\n\tmovdqa 32(%0), %%xmm7\n\tmovdqa 64(%0), %%xmm8\n\tmovdqa 96(%0), %%xmm9\n\t"
      "movdqa 128(%0), %%xmm10\n\tmovdqa 160(%0), %%xmm11\n\tmovdqa 192(%0), %%xmm12\n\t"
      "movdqa 224(%0), %%xmm13\n\tmovdqa 256(%0), %%xmm14\n\tmovdqa 288(%0), %%xmm15"
      :
      : "r"(slot), "m"(*(const char(*)[320])slot)
      : "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

QOR_API QOR_AVX void QORAvxTransition(void) { _mm256_zeroupper(); }

QOR_API QOR_AVX void QORChipWarmUp(void) {
  __asm__ volatile(
      "vxorpd %%ymm0, %%ymm0, %%ymm0\n\tvaddpd %%ymm0, %%ymm0, %%ymm1\n\tvmulpd %%ymm1, %%ymm1, %%ymm1\n\t"
      "vzeroupper" ::
          : "xmm0", "xmm1");
}

// Callable forms of the copy kernels: the save area brackets the kernel as the
// layer's dispatcher expects, the mask table comes from the set-up.
void QORAlignMatrixInC(const double* src, double* aligned, int n, int m, int ld) {
  alignas(32) unsigned char save[336];
  QORAvxSave(save);
  QORAlignMatrixAvx(src, aligned, n, m, ld, QORAvxTailMasks);
  QORAvxRestore(save);
}

void QORBackFromAlignInC(double* dst, const double* aligned, int n, int m, int ld) {
  alignas(32) unsigned char save[336];
  QORAvxSave(save);
  QORBackFromAlignAvx(dst, aligned, n, m, ld, QORAvxTailMasks);
  QORAvxRestore(save);
}

void QORAlignSquareVectorInC(const double* A, const double* B, double* aligned, double** alignedB, int n, int nrhs,
                             int ld) {
  alignas(32) unsigned char save[336];
  QORAvxSave(save);
  QORAlignSqVectorAvx(A, B, aligned, alignedB, n, nrhs, ld, QORAvxTailMasks);
  QORAvxRestore(save);
}
}
