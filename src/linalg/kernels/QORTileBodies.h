// The tile loops shared by every vector width. A kernel file defines its
// vector type V (Reg, kLanes, Load, Store, Add, Mul, Splat, Pair) under its
// own target attribute and instantiates these with it, so each width keeps
// one text of the loop; every lane gets one multiply and one add per step.
#ifndef QOR_linalg_kernels_QORTileBodies_h
#define QOR_linalg_kernels_QORTileBodies_h

#include <cstdint>

namespace qor::linalg::tiles {

// The elimination's update of kCols columns of 2 * V::kLanes rows: L0 and L1
// hold the two halves' multipliers, 8 per step; F the factors, 6 per step.
template <class V, int kCols>
[[gnu::always_inline]] inline void SolveUpdate(const double* L0, const double* L1, const double* F, double* C,
                                               int64_t ldc, int64_t depth) {
  typename V::Reg lo[kCols], hi[kCols];
#pragma GCC unroll 6
  for (int j = 0; j < kCols; ++j) lo[j] = V::Load(C + j * ldc), hi[j] = V::Load(C + j * ldc + V::kLanes);
  for (int64_t k = 0; k < depth; ++k) {
    const typename V::Reg l0 = V::Load(L0 + 8 * k), l1 = V::Load(L1 + 8 * k);
    const double* f = F + 6 * k;
#pragma GCC unroll 6
    for (int j = 0; j < kCols; ++j) {
      const typename V::Reg fj = V::Splat(f + j);
      lo[j] = V::Add(lo[j], V::Mul(fj, l0));
      hi[j] = V::Add(hi[j], V::Mul(fj, l1));
    }
  }
#pragma GCC unroll 6
  for (int j = 0; j < kCols; ++j) V::Store(C + j * ldc, lo[j]), V::Store(C + j * ldc + V::kLanes, hi[j]);
}

template <class V>
[[gnu::always_inline]] inline void SolveUpdateCols(const double* L0, const double* L1, const double* F, double* C,
                                                   int64_t ldc, int64_t depth, int64_t cols) {
  switch (cols) {
    case 6: SolveUpdate<V, 6>(L0, L1, F, C, ldc, depth); break;
    case 5: SolveUpdate<V, 5>(L0, L1, F, C, ldc, depth); break;
    case 4: SolveUpdate<V, 4>(L0, L1, F, C, ldc, depth); break;
    case 3: SolveUpdate<V, 3>(L0, L1, F, C, ldc, depth); break;
    case 2: SolveUpdate<V, 2>(L0, L1, F, C, ldc, depth); break;
    case 1: SolveUpdate<V, 1>(L0, L1, F, C, ldc, depth); break;
    default: break;
  }
}

// The Cholesky's tile: kRows rows x 3 registers of entries, each register
// V::kLanes / 2 entries' (even, odd) lane pairs; packed holds 3 * kLanes
// values per step pair, rows[r] the row's steps.
template <class V, int kRows>
[[gnu::always_inline]] inline void CholeskyPairs(const double* const* rows, const double* packed, double* acc,
                                                 int64_t ldacc, int64_t kpairs) {
  constexpr int kW = V::kLanes;
  typename V::Reg c[kRows][3];
#pragma GCC unroll 8
  for (int r = 0; r < kRows; ++r)
#pragma GCC unroll 3
    for (int t = 0; t < 3; ++t) c[r][t] = V::Load(acc + r * ldacc + kW * t);
  const double* x[kRows];
#pragma GCC unroll 8
  for (int r = 0; r < kRows; ++r) x[r] = rows[r];
  for (int64_t p = 0; p < kpairs; ++p) {
    const double* y = packed + 3 * kW * p;
    const typename V::Reg y0 = V::Load(y), y1 = V::Load(y + kW), y2 = V::Load(y + 2 * kW);
#pragma GCC unroll 8
    for (int r = 0; r < kRows; ++r) {
      // The row's two steps in every 128-bit lane.
      const typename V::Reg xr = V::Pair(x[r] + 2 * p);
      c[r][0] = V::Add(c[r][0], V::Mul(xr, y0));
      c[r][1] = V::Add(c[r][1], V::Mul(xr, y1));
      c[r][2] = V::Add(c[r][2], V::Mul(xr, y2));
    }
  }
#pragma GCC unroll 8
  for (int r = 0; r < kRows; ++r)
#pragma GCC unroll 3
    for (int t = 0; t < 3; ++t) V::Store(acc + r * ldacc + kW * t, c[r][t]);
}

}  // namespace qor::linalg::tiles

#endif
