// Row mirrors of the triangle mirror: rows [lo, hi) of the strict lower
// triangle receive A(r, k) = A(k, r), k < r. Exact moves, so every kernel
// gives the same bits (-0.0 and NaN payloads included).
#ifndef QOR_linalg_kernels_QORMirrorRows_h
#define QOR_linalg_kernels_QORMirrorRows_h

#include <cstdint>

namespace qor::linalg {

using MirrorRowsKernel = void (*)(double* A, int64_t ld, int64_t lo, int64_t hi);

// Row by row: column segments two at a time, written singly along the row.
void MirrorRowsSSE2_2x1(double* A, int64_t ld, int64_t lo, int64_t hi);
// Plain loops, four elements per step (the portable twin's worker).
void MirrorRowsC_4x1(double* A, int64_t ld, int64_t lo, int64_t hi);
// Cache blocks of 32 x 32, moved as 4 x 4 register transposes, so both the
// reads and the writes run along columns.
void MirrorBlocksAvx_4x4(double* A, int64_t ld, int64_t lo, int64_t hi);

}  // namespace qor::linalg

#endif
