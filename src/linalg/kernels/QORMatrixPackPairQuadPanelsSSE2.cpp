// Packing of product operands into pair panels (width 2, then 1) and quad
// panels (width 4, then 2, then 1): for each depth pair t, the panel's rows one
// after another as (X(i,2t), X(i,2t+1)); an odd depth is padded with +0.0.
// The AMD set differs only in its destination prefetch.
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

template <bool kAmd>
inline void PrefetchDestination(const double* p) {
  if constexpr (kAmd)
    __builtin_prefetch(p, 1, 3);
  else
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T2);
}

// One panel of width w from a row source: X(i,k) at src + i + k*ld.
template <int kW, bool kAmd>
void RowPanel(double* dst, const double* src, int64_t q, int64_t ld) {
  const int64_t pairs = q >> 1;
  for (int64_t t = 0; t < pairs; ++t) {
    const double* c0 = src + 2 * t * ld;
    const double* c1 = c0 + ld;
    double* d = dst + t * 2 * kW;
    if ((t & 3) == 0) {
      PrefetchDestination<kAmd>(d + 8 * 2 * kW);
      _mm_prefetch(reinterpret_cast<const char*>(c0 + 4 * ld), _MM_HINT_T2);
    }
    for (int r = 0; r < kW; ++r) _mm_store_pd(d + 2 * r, _mm_loadh_pd(_mm_load_sd(c0 + r), c1 + r));
  }
  if (q & 1) {
    const double* c0 = src + 2 * pairs * ld;
    double* d = dst + pairs * 2 * kW;
    for (int r = 0; r < kW; ++r) _mm_store_pd(d + 2 * r, _mm_load_sd(c0 + r));
  }
}

// One panel of width w from a column source: X(i,k) at src + k + i*ld.
template <int kW, bool kAmd>
void ColumnPanel(double* dst, const double* src, int64_t q, int64_t ld) {
  const int64_t pairs = q >> 1;
  for (int64_t t = 0; t < pairs; ++t) {
    double* d = dst + t * 2 * kW;
    if ((t & 3) == 0) {
      PrefetchDestination<kAmd>(d + 192 / 8);
      for (int r = 0; r < kW; ++r)
        _mm_prefetch(reinterpret_cast<const char*>(src + r * ld + 2 * t) + 256, _MM_HINT_NTA);
    }
    for (int r = 0; r < kW; ++r) _mm_store_pd(d + 2 * r, _mm_loadu_pd(src + r * ld + 2 * t));
  }
  if (q & 1) {
    double* d = dst + pairs * 2 * kW;
    for (int r = 0; r < kW; ++r) _mm_store_pd(d + 2 * r, _mm_load_sd(src + r * ld + 2 * pairs));
  }
}

// Panels of width kMax while they fill, then 2 (quads only), then 1.
template <int kMax, bool kColumns, bool kAmd>
void Pack(double* dst, const double* src, int64_t p, int64_t q, int64_t ld) {
  const int64_t qe = q + (q & 1);
  // Step of the source from one panel row to the next.
  const int64_t step = kColumns ? ld : 1;
  int64_t i = 0;
  for (; i + kMax <= p; i += kMax, dst += kMax * qe)
    kColumns ? ColumnPanel<kMax, kAmd>(dst, src + i * step, q, ld) : RowPanel<kMax, kAmd>(dst, src + i * step, q, ld);
  if constexpr (kMax == 4) {
    if (i + 2 <= p) {
      kColumns ? ColumnPanel<2, kAmd>(dst, src + i * step, q, ld) : RowPanel<2, kAmd>(dst, src + i * step, q, ld);
      i += 2, dst += 2 * qe;
    }
  }
  if (i < p) kColumns ? ColumnPanel<1, kAmd>(dst, src + i * step, q, ld) : RowPanel<1, kAmd>(dst, src + i * step, q, ld);
}

}  // namespace

#define QOR_PACKER(name, max, columns, amd)                                          \
  extern "C" void name(double* dst, const double* src, int64_t p, int64_t q, int64_t ld) { \
    Pack<max, columns, amd>(dst, src, p, q, ld);                                     \
  }

QOR_PACKER(QORPackRowPairs, 2, false, false)
QOR_PACKER(QORPackRowQuads, 4, false, false)
QOR_PACKER(QORPackColPairs, 2, true, false)
QOR_PACKER(QORPackColQuads, 4, true, false)
QOR_PACKER(QORPackRowPairsAmd, 2, false, true)
QOR_PACKER(QORPackRowQuadsAmd, 4, false, true)
QOR_PACKER(QORPackColPairsAmd, 2, true, true)
QOR_PACKER(QORPackColQuadsAmd, 4, true, true)

// Pair panels taken from op(A) already packed by the wide road (panels of 6,
// 4, 2 and 1 rows in the same per-pair order): every row pair lies inside one
// of its panels, so the bytes are those of the pair packers, read from cache
// instead of from A again. `ld` is unused.
extern "C" void QORPackPairsFromSixRows(double* dst, const double* src, int64_t p, int64_t q, int64_t) {
  const int64_t qe = q + (q & 1), pairs = qe >> 1;
  int64_t i = 0;
  while (i < p) {
    const int64_t w = i + 6 <= p ? 6 : (i + 4 <= p ? 4 : (i + 2 <= p ? 2 : 1));
    for (int64_t r = 0; r + 2 <= w; r += 2, dst += 2 * qe)
      for (int64_t t = 0; t < pairs; ++t) {
        const double* s = src + t * 2 * w + 2 * r;
        _mm_store_pd(dst + 4 * t, _mm_loadu_pd(s));
        _mm_store_pd(dst + 4 * t + 2, _mm_loadu_pd(s + 2));
      }
    if (w == 1)
      for (int64_t t = 0; t < pairs; ++t) _mm_store_pd(dst + 2 * t, _mm_loadu_pd(src + 2 * t));
    src += w * qe, i += w;
  }
}
