// The product's pair-panel kernels on wide vectors. Each element of C takes
// the pair rule: one accumulator (C0 or +0.0, +0.0), the depth pairs in
// order, each pair multiplied and then added lane by lane (never fused), and
// the even lane plus the odd lane last. Packed operands: op(A) in row panels
// (6 rows while they fill, then 4, 2, 1; per depth pair the panel's rows one
// after another as (a(i,2t), a(i,2t+1))), B in quad panels of 4 columns laid
// out alike.
#ifndef QOR_linalg_kernels_QORMatrixPairPanel_h
#define QOR_linalg_kernels_QORMatrixPairPanel_h

#include <cstdint>

namespace qor::linalg {

// Rows 0..mb-1 (mb <= 256) of columns 0..nq-1 (a multiple of 4) of C, over
// `pairs` depth pairs; `load` starts the accumulators from C, else from zero.
void MatrixPairPanelAvx_6x4(const double* pa, const double* pb, double* C, int64_t mb, int64_t nq, int64_t pairs,
                            int64_t ldc, bool load);

// op(A)'s rows x depth block into those panels. Row source (`columns` false):
// x(i,k) at src + i + k*ld; column source: at src + k + i*ld.
// `straight`: a row source is read one depth pair at a time down the whole
// block (same bytes), for blocks that serve few columns: A then comes from
// memory at its full speed, where the panel order suits a block in cache.
void MatrixPackPairRowsAvx(double* dst, const double* src, int64_t rows, int64_t depth, int64_t ld, bool columns,
                           bool straight = false);

}  // namespace qor::linalg

#endif
