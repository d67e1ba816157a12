// Tile kernels of the blocked packed Cholesky. Each entry of the tile keeps the
// two lanes of the two-vector dot product (even k, odd k) side by side, so a
// tile adds, for every pair of steps in order, one product to each lane:
//   acc[r][c][0] += row_r[2p] * col_c[2p], acc[r][c][1] += row_r[2p+1] * col_c[2p+1]
// with a separate multiply and add, the operations of the row road.
#ifndef QOR_linalg_kernels_QORCholeskyTile_h
#define QOR_linalg_kernels_QORCholeskyTile_h

#include <cstdint>

namespace qor::linalg {

// rows[r] (r < tile rows) start at the first step of the range; packed holds
// kpairs groups of the tile's columns, each column's two steps side by side
// (packed[p * 2 * cols + 2 * c + lane]); acc row r starts at acc + r * ldacc.
using CholeskyTileKernel = void (*)(const double* const* rows, const double* packed, double* acc, int64_t ldacc,
                                    int64_t kpairs);

struct CholeskyTile {
  int64_t rows;
  int64_t cols;
  CholeskyTileKernel run;
};

void CholeskyTileAvx512_8x12(const double* const* rows, const double* packed, double* acc, int64_t ldacc,
                             int64_t kpairs);
void CholeskyTileAvx_4x6(const double* const* rows, const double* packed, double* acc, int64_t ldacc,
                         int64_t kpairs);

constexpr CholeskyTile kCholeskyTileAvx512{8, 12, &CholeskyTileAvx512_8x12};
constexpr CholeskyTile kCholeskyTileAvx{4, 6, &CholeskyTileAvx_4x6};

}  // namespace qor::linalg

#endif
