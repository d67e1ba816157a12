// Left-looking packed Cholesky by blocks of rows. For a block of rows and a
// panel of earlier columns, the steps before the panel are common to all its
// entries and go through register tiles; each entry then takes its remaining
// steps in order, and the diagonal block goes row by row as on the row road.
//
// Why the bits match: rows j and j+1 (j even) of the packed triangle always
// differ in 16-byte alignment, so the two-vector dot product peels one element
// exactly when row i is not 16-byte aligned. Its low lane then holds
// -a + p0 + p1 + p3 + ..., its high lane 0.0 + p2 + p4 + ...; without the peel
// the low lane holds -a + p0 + p2 + ... and the high one 0.0 + p1 + p3 + ....
// So each entry is an even-step and an odd-step chain, the sum is their sum,
// and the tiles carry both chains per entry.
#include "linalg/symmetric/QORCholeskyBlocked.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "linalg/kernels/QORCholeskyRows.h"

namespace qor::linalg {

namespace {

inline int64_t Offset(int64_t i) { return i * (i + 1) / 2; }  // 0-based row i
inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
inline int64_t RoundUp(int64_t v, int64_t to) { return (v + to - 1) / to * to; }

struct Buffer {
  double* data = nullptr;
  explicit Buffer(int64_t count) {
    data = static_cast<double*>(std::aligned_alloc(64, size_t(RoundUp(count, 8)) * sizeof(double)));
  }
  ~Buffer() { std::free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
};

// The two chains of entry (row li, column col against row y) after steps 0
// and 1. The peeled row puts step 0 into the odd chain, behind -a.
inline void StartChains(const double* li, const double* y, int64_t col, bool peeled, double* even, double* odd) {
  const double start = -li[col];
  const double p0 = li[0] * y[0], p1 = li[1] * y[1];
  if (peeled) {
    *even = 0.0;
    *odd = (start + p0) + p1;
  } else {
    *even = start + p0;
    *odd = 0.0 + p1;
  }
}

struct Factor {
  double* A;
  const CholeskyTile& tile;
  const CholeskyBlocking& blocking;
  double* acc;  // rows x ldacc, each entry (even, odd)
  int64_t ldacc;
  double* packed;  // the panel's rows, a chunk of steps, tile columns side by side
  double* backup;  // the block's rows as they came

  double* Row(int64_t i) const { return A + Offset(i); }

  // Chains after steps 0 and 1 for rows i0 .. i0+m-1 and columns c0 .. c0+cols-1
  // (only the columns before the row's own last pair in the diagonal block).
  void StartBlock(int64_t i0, int64_t m, int64_t c0, int64_t cols) const {
    for (int64_t r = 0; r < m; ++r) {
      const double* li = Row(i0 + r);
      const bool peeled = !Aligned16(li);
      const int64_t end = std::min(cols, ((i0 + r) & ~int64_t(1)) - c0);
      double* a = acc + r * ldacc;
      for (int64_t c = 0; c < end; ++c) StartChains(li, Row(c0 + c), c0 + c, peeled, a + 2 * c, a + 2 * c + 1);
    }
  }

  // Steps 2 .. c0-1 of the same entries, through the tiles.
  void Accumulate(int64_t i0, int64_t m, int64_t c0, int64_t cols) const {
    const int64_t tr = tile.rows, tc = tile.cols;
    const int64_t colTiles = (cols + tc - 1) / tc, rowTiles = (m + tr - 1) / tr;
    for (int64_t ka = 2; ka < c0; ka += blocking.depth) {
      const int64_t kb = std::min(c0, ka + blocking.depth), pairs = (kb - ka) / 2;
      // Pairs of steps of the tile's columns side by side (plain moves), the
      // columns past the end as zeros.
      for (int64_t ct = 0; ct < colTiles; ++ct) {
        const double* y[16];
        const int64_t real = std::min(tc, cols - ct * tc);
        for (int64_t cc = 0; cc < real; ++cc) y[cc] = Row(c0 + ct * tc + cc) + ka;
        double* dst = packed + ct * pairs * 2 * tc;
        for (int64_t p = 0; p < pairs; ++p, dst += 2 * tc) {
          if ((p & 3) == 0)
            for (int64_t cc = 0; cc < real; ++cc) _mm_prefetch(reinterpret_cast<const char*>(y[cc] + 2 * p) + 512, _MM_HINT_T0);
          for (int64_t cc = 0; cc < real; ++cc) _mm_storeu_pd(dst + 2 * cc, _mm_loadu_pd(y[cc] + 2 * p));
          for (int64_t cc = real; cc < tc; ++cc) _mm_storeu_pd(dst + 2 * cc, _mm_setzero_pd());
        }
      }
      const double* rows[16];
      for (int64_t rt = 0; rt < rowTiles; ++rt) {
        for (int64_t q = 0; q < tr; ++q) rows[q] = Row(i0 + std::min(rt * tr + q, m - 1)) + ka;
        for (int64_t ct = 0; ct < colTiles; ++ct)
          tile.run(rows, packed + ct * pairs * 2 * tc, acc + rt * tr * ldacc + ct * tc * 2, ldacc, pairs);
      }
    }
  }
};

// Column pairs from c0 (even) while j + 2 <= cEnd of kRows rows at once (their
// chains are independent, so their latencies overlap): each entry continues
// its two chains from acc (steps before c0, when c0 >= 2) in step order, then
// is scaled by the negative reciprocals of one 2-lane division, as on the row
// road.
template <int kRows>
void FinishPairs(const Factor& f, double* const* li, int64_t c0, int64_t cEnd, const double* const* acc) {
  bool peeled[kRows];
  for (int r = 0; r < kRows; ++r) peeled[r] = !Aligned16(li[r]);
  for (int64_t j = c0; j + 2 <= cEnd; j += 2) {
    const double* lj = f.Row(j);
    const double* lk = f.Row(j + 1);
    double s0[kRows], s1[kRows];
    if (j == 0) {
      for (int r = 0; r < kRows; ++r) s0[r] = -li[r][0], s1[r] = -li[r][1];
    } else {
      // Both chains of an entry in one register (even step low, odd high).
      __m128d chains0[kRows], chains1[kRows];
      int64_t k = c0 >= 2 ? c0 : 2;
      for (int r = 0; r < kRows; ++r) {
        double e0, o0, e1, o1;
        if (c0 >= 2) {
          const double* a = acc[r] + 2 * (j - c0);
          e0 = a[0], o0 = a[1], e1 = a[2], o1 = a[3];
        } else {
          StartChains(li[r], lj, j, peeled[r], &e0, &o0);
          StartChains(li[r], lk, j + 1, peeled[r], &e1, &o1);
        }
        chains0[r] = _mm_set_pd(o0, e0), chains1[r] = _mm_set_pd(o1, e1);
      }
      for (; k < j; k += 2) {
        const __m128d y0 = _mm_loadu_pd(lj + k), y1 = _mm_loadu_pd(lk + k);
        for (int r = 0; r < kRows; ++r) {
          const __m128d x = _mm_loadu_pd(li[r] + k);
          chains0[r] = _mm_add_pd(chains0[r], _mm_mul_pd(x, y0));
          chains1[r] = _mm_add_pd(chains1[r], _mm_mul_pd(x, y1));
        }
      }
      for (int r = 0; r < kRows; ++r) {
        s0[r] = _mm_cvtsd_f64(chains0[r]) + _mm_cvtsd_f64(_mm_unpackhi_pd(chains0[r], chains0[r]));
        s1[r] = _mm_cvtsd_f64(chains1[r]) + _mm_cvtsd_f64(_mm_unpackhi_pd(chains1[r], chains1[r]));
      }
    }
    alignas(16) double reciprocal[2];
    _mm_store_pd(reciprocal, _mm_div_pd(_mm_set1_pd(-1.0), _mm_set_pd(lk[j + 1], lj[j])));
    for (int r = 0; r < kRows; ++r) {
      li[r][j] = s0[r] * reciprocal[0];
      li[r][j + 1] = (s1[r] + li[r][j] * lk[j]) * reciprocal[1];
    }
  }
}

// The rest of row i as on the row road: its pairs, an odd last column, the
// diagonal.
int FinishRow(const Factor& f, int64_t i, int64_t c0, const double* acc, double eps, double* bad) {
  double* li = f.Row(i);
  FinishPairs<1>(f, &li, c0, i, &acc);
  return CholeskyRowEnd(f.A, i, eps, bad);
}

}  // namespace

int CholeskyBlocked(double* A, int64_t first, int64_t n, double eps, double* bad, const CholeskyTile& tile,
                    const CholeskyBlocking& blocking) {
  if ((reinterpret_cast<uintptr_t>(A) & 7) != 0) return CholeskyRowsSSE2_1x2(A, first, n, eps, bad);
  // This road also works on rows after a failing one and on padding, which the
  // row road never reaches: where a floating-point exception would trap, those
  // extra operations could end the process, so the row road runs instead.
  if ((_mm_getcsr() & _MM_MASK_MASK) != _MM_MASK_MASK) return CholeskyRowsSSE2_1x2(A, first, n, eps, bad);
  if (first == 0) {
    if (const int failed = CholeskyRowsSSE2_1x2(A, 0, 1, eps, bad)) return failed;
    first = 1;
  }
  if (first >= n) return 0;
  const int64_t rowsMax = blocking.rows;
  // The diagonal block reaches from its panel boundary to the block's last row.
  const int64_t colsPad = RoundUp(blocking.panel + rowsMax, tile.cols);
  const int64_t ldacc = 2 * colsPad;
  Buffer acc(RoundUp(rowsMax, tile.rows) * ldacc), packed(colsPad * blocking.depth), backup(rowsMax * n);
  if (acc.data == nullptr || packed.data == nullptr || backup.data == nullptr)
    return CholeskyRowsSSE2_1x2(A, first, n, eps, bad);
  std::memset(acc.data, 0, size_t(RoundUp(rowsMax, tile.rows) * ldacc) * sizeof(double));  // padding stays finite
  const Factor f{A, tile, blocking, acc.data, ldacc, packed.data, backup.data};
  for (int64_t i0 = first, i1; i0 < n; i0 = i1) {
    i1 = std::min(n, (i0 / rowsMax + 1) * rowsMax);
    const int64_t m = i1 - i0;
    std::memcpy(f.backup, f.Row(i0), size_t(Offset(i1) - Offset(i0)) * sizeof(double));
    const int64_t c1 = i0 / blocking.panel * blocking.panel;
    for (int64_t c0 = 0; c0 < c1; c0 += blocking.panel) {
      if (c0 >= 2) {
        f.StartBlock(i0, m, c0, blocking.panel);
        f.Accumulate(i0, m, c0, blocking.panel);
      }
      int64_t r = 0;
      for (; r + 2 <= m; r += 2) {
        double* li[2] = {f.Row(i0 + r), f.Row(i0 + r + 1)};
        const double* acc[2] = {f.acc + r * ldacc, f.acc + (r + 1) * ldacc};
        FinishPairs<2>(f, li, c0, c0 + blocking.panel, acc);
      }
      if (r < m) {
        double* li = f.Row(i0 + r);
        const double* acc = f.acc + r * ldacc;
        FinishPairs<1>(f, &li, c0, c0 + blocking.panel, &acc);
      }
    }
    const int64_t diagonalCols = ((i1 - 1) & ~int64_t(1)) - c1;
    if (c1 >= 2 && diagonalCols > 0) {
      f.StartBlock(i0, m, c1, diagonalCols);
      f.Accumulate(i0, m, c1, diagonalCols);
    }
    for (int64_t r = 0; r < m; ++r) {
      const int failed = FinishRow(f, i0 + r, c1, f.acc + r * ldacc, eps, bad);
      if (failed != 0) {
        // The failing row may hold NaNs, whose signs follow the operand order
        // of each operation rather than the values: the row road redoes that
        // row from the rows before it (the same bits) and stops there. Passing
        // rows meet no NaN at all, so their bits do not depend on that order.
        const int64_t from = Offset(i0 + r);
        std::memcpy(A + from, f.backup + (from - Offset(i0)), size_t(Offset(i1) - from) * sizeof(double));
        return CholeskyRowsSSE2_1x2(A, i0 + r, n, eps, bad);
      }
    }
  }
  return 0;
}

namespace {

// Few rows to factorise keep the row road; tall matrices take taller blocks.
int WithTile(double* A, int64_t first, int64_t n, double eps, double* bad, const CholeskyTile& tile) {
  if (n - first < kCholeskyBlockedFrom) return CholeskyRowsSSE2_1x2(A, first, n, eps, bad);
  return CholeskyBlocked(A, first, n, eps, bad, tile,
                         n >= kCholeskyTallFrom ? kCholeskyBlockingTall : kCholeskyBlocking);
}

}  // namespace

int CholeskyBlockedAvx512(double* A, int64_t first, int64_t n, double eps, double* bad) {
  return WithTile(A, first, n, eps, bad, kCholeskyTileAvx512);
}

int CholeskyBlockedAvx(double* A, int64_t first, int64_t n, double eps, double* bad) {
  return WithTile(A, first, n, eps, bad, kCholeskyTileAvx);
}

}  // namespace qor::linalg
