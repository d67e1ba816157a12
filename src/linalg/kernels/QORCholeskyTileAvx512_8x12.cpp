// The blocked Cholesky's tile on 512-bit vectors: 8 rows x 12 entries, each
// register four entries' (even, odd) lane pairs; 24 accumulators. One multiply
// and one add per lane and step pair (no fused form).
#include "linalg/kernels/QORCholeskyTile.h"
#include "linalg/kernels/QORTileBodies.h"
#include "linalg/kernels/QORTileVectors.h"

namespace qor::linalg {

void CholeskyTileAvx512_8x12(const double* const* rows, const double* packed, double* acc, int64_t ldacc,
                             int64_t kpairs) {
  tiles::CholeskyPairs<tiles::Avx512x8, 8>(rows, packed, acc, ldacc, kpairs);
  _mm256_zeroupper();
}

}  // namespace qor::linalg
