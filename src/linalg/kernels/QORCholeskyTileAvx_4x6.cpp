// The blocked Cholesky's tile on 256-bit vectors: 4 rows x 6 entries, each
// register two entries' (even, odd) lane pairs; 12 accumulators. One multiply
// and one add per lane and step pair (no fused form).
#include "linalg/kernels/QORCholeskyTile.h"
#include "linalg/kernels/QORTileBodies.h"
#include "linalg/kernels/QORTileVectors.h"

namespace qor::linalg {

void CholeskyTileAvx_4x6(const double* const* rows, const double* packed, double* acc, int64_t ldacc,
                         int64_t kpairs) {
  tiles::CholeskyPairs<tiles::Avx4, 4>(rows, packed, acc, ldacc, kpairs);
  _mm256_zeroupper();
}

}  // namespace qor::linalg
