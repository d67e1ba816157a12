// The row mirror on 16-byte vectors: each column segment read two at a time
// with aligned loads after a leading single element when needed, written
// singly along the row.
#include <emmintrin.h>

#include "linalg/kernels/QORMirrorRows.h"

namespace qor::linalg {

void MirrorRowsSSE2_2x1(double* A, int64_t ld, int64_t lo, int64_t hi) {
  for (int64_t r = lo; r < hi; ++r) {
    const double* col = A + r * ld;
    double* row = A + r;
    int64_t k = 0;
    if (r > 0 && (reinterpret_cast<uintptr_t>(col) & 15) != 0) row[0] = col[0], k = 1;
    for (; k + 8 <= r; k += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(col + k) + 256, _MM_HINT_NTA);
      for (int s = 0; s < 8; s += 2) {
        const __m128d v = _mm_load_pd(col + k + s);
        _mm_storel_pd(row + (k + s) * ld, v);
        _mm_storeh_pd(row + (k + s + 1) * ld, v);
      }
    }
    for (; k + 2 <= r; k += 2) {
      const __m128d v = _mm_load_pd(col + k);
      _mm_storel_pd(row + k * ld, v);
      _mm_storeh_pd(row + (k + 1) * ld, v);
    }
    if (k < r) row[k * ld] = col[k];
  }
}

}  // namespace qor::linalg
