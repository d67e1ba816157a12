// Packing of op(A) for the pair-panel kernel, compiled whole with -mavx: panels
// of 6 rows while they fill, then 4, 2 and 1; per depth pair t the panel's rows
// one after another as (x(i,2t), x(i,2t+1)), an odd depth padded with +0.0.
// Only moves bytes: -0.0, NaN payloads and subnormals are kept.
#include <immintrin.h>

#include "linalg/kernels/QORMatrixPairPanel.h"

namespace qor::linalg {

namespace {

// Row source, x(i,k) at src + i + k*ld: rows i..i+3 of two depth steps as
// four pairs in row order.
inline void RowQuad(double* d, const double* c0, const double* c1) {
  const __m256d x = _mm256_loadu_pd(c0), y = _mm256_loadu_pd(c1);
  const __m256d lo = _mm256_unpacklo_pd(x, y), hi = _mm256_unpackhi_pd(x, y);
  _mm256_storeu_pd(d, _mm256_permute2f128_pd(lo, hi, 0x20));
  _mm256_storeu_pd(d + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
}
inline void RowPair(double* d, const double* c0, const double* c1) {
  const __m128d x = _mm_loadu_pd(c0), y = _mm_loadu_pd(c1);
  _mm_storeu_pd(d, _mm_unpacklo_pd(x, y));
  _mm_storeu_pd(d + 2, _mm_unpackhi_pd(x, y));
}

template <int kW>
void RowPanel(double* dst, const double* src, int64_t q, int64_t ld) {
  const int64_t pairs = q >> 1;
  for (int64_t t = 0; t < pairs; ++t, dst += 2 * kW) {
    const double* c0 = src + 2 * t * ld;
    const double* c1 = c0 + ld;
    if constexpr (kW == 6) RowQuad(dst, c0, c1), RowPair(dst + 8, c0 + 4, c1 + 4);
    if constexpr (kW == 4) RowQuad(dst, c0, c1);
    if constexpr (kW == 2) RowPair(dst, c0, c1);
    if constexpr (kW == 1) dst[0] = c0[0], dst[1] = c1[0];
  }
  if (q & 1) {
    const double* c0 = src + 2 * pairs * ld;
    for (int r = 0; r < kW; ++r) dst[2 * r] = c0[r], dst[2 * r + 1] = 0.0;
  }
}

// Column source, x(i,k) at src + k + i*ld: each row's pair is contiguous.
template <int kW>
void ColumnPanel(double* dst, const double* src, int64_t q, int64_t ld) {
  const int64_t pairs = q >> 1;
  for (int64_t t = 0; t < pairs; ++t, dst += 2 * kW)
    for (int r = 0; r < kW; ++r) _mm_storeu_pd(dst + 2 * r, _mm_loadu_pd(src + r * ld + 2 * t));
  if (q & 1)
    for (int r = 0; r < kW; ++r) dst[2 * r] = src[r * ld + 2 * pairs], dst[2 * r + 1] = 0.0;
}

template <int kW>
void Panel(double* dst, const double* src, int64_t q, int64_t ld, bool columns) {
  columns ? ColumnPanel<kW>(dst, src, q, ld) : RowPanel<kW>(dst, src, q, ld);
}

// Row source, one depth pair at a time down all the panels: A's two columns
// are read straight down, where the panel-by-panel order keeps one stream per
// column of the block open and the processor's prefetchers lose track. The
// bytes are those of RowPanel.
void RowsByPairs(double* dst, const double* src, int64_t rows, int64_t depth, int64_t ld) {
  const int64_t qe = depth + (depth & 1), pairs = depth >> 1;
  for (int64_t t = 0; t <= pairs; ++t) {
    const bool last = t == pairs;
    if (last && (depth & 1) == 0) break;
    const double* c0 = src + 2 * t * ld;
    const double* c1 = c0 + ld;
    double* d = dst;
    int64_t i = 0;
    for (; i + 6 <= rows; i += 6, d += 6 * qe) {
      double* p = d + 12 * t;
      if (last)
        for (int r = 0; r < 6; ++r) p[2 * r] = c0[i + r], p[2 * r + 1] = 0.0;
      else
        RowQuad(p, c0 + i, c1 + i), RowPair(p + 8, c0 + i + 4, c1 + i + 4);
    }
    if (i + 4 <= rows) {
      double* p = d + 8 * t;
      if (last)
        for (int r = 0; r < 4; ++r) p[2 * r] = c0[i + r], p[2 * r + 1] = 0.0;
      else
        RowQuad(p, c0 + i, c1 + i);
      i += 4, d += 4 * qe;
    }
    if (i + 2 <= rows) {
      double* p = d + 4 * t;
      if (last)
        p[0] = c0[i], p[1] = 0.0, p[2] = c0[i + 1], p[3] = 0.0;
      else
        RowPair(p, c0 + i, c1 + i);
      i += 2, d += 2 * qe;
    }
    if (i < rows) d[2 * t] = c0[i], d[2 * t + 1] = last ? 0.0 : c1[i];
  }
}

}  // namespace

void MatrixPackPairRowsAvx(double* dst, const double* src, int64_t rows, int64_t depth, int64_t ld, bool columns,
                           bool straight) {
  if (straight && !columns) return RowsByPairs(dst, src, rows, depth, ld);
  const int64_t qe = depth + (depth & 1), step = columns ? ld : 1;
  int64_t i = 0;
  for (; i + 6 <= rows; i += 6, dst += 6 * qe) Panel<6>(dst, src + i * step, depth, ld, columns);
  if (i + 4 <= rows) Panel<4>(dst, src + i * step, depth, ld, columns), i += 4, dst += 4 * qe;
  if (i + 2 <= rows) Panel<2>(dst, src + i * step, depth, ld, columns), i += 2, dst += 2 * qe;
  if (i < rows) Panel<1>(dst, src + i * step, depth, ld, columns);
}

}  // namespace qor::linalg
