// Separating-axis test of two oriented boxes given as raw records of five
// four-element vectors (U, V, W, half extents, centre). Loads are unaligned:
// a misaligned record costs speed, never a fault.
#include <emmintrin.h>

#include <cmath>

#include "QORMathematics/QORMathOBBBase.h"

namespace {

// The fifteen axes on R (B's axes in A's frame, R[i][j] = Ai.Bj), the half
// extents a and b and t (B's centre in A's frame). Strict comparisons: a
// projection equal to its bound does not separate.
template <class F>
int Separated(const F R[3][3], const F a[3], const F b[3], const F t[3], F margin) {
  F E[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) E[i][j] = std::fabs(R[i][j]) + margin;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) > a[i] + E[i][0] * b[0] + E[i][1] * b[1] + E[i][2] * b[2]) return 1;
  for (int j = 0; j < 3; ++j) {
    const F s = R[0][j] * t[0] + R[1][j] * t[1] + R[2][j] * t[2];
    if (std::fabs(s) > b[j] + E[0][j] * a[0] + E[1][j] * a[1] + E[2][j] * a[2]) return 1;
  }
  for (int i = 0; i < 3; ++i) {
    const int k = (i + 1) % 3, l = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int m = (j + 1) % 3, n = (j + 2) % 3;
      if (std::fabs(t[l] * R[k][j] - t[k] * R[l][j]) > a[k] * E[l][j] + a[l] * E[k][j] + b[m] * E[i][n] + b[n] * E[i][m])
        return 1;
    }
  }
  return 0;
}

}  // namespace

extern "C" int QOROBBCollideD(const double* a, const double* b) {
  double R[3][3], t[3];
  const double T[3] = {b[16] - a[16], b[17] - a[17], b[18] - a[18]};
  for (int i = 0; i < 3; ++i) {
    const double* ai = a + 4 * i;
    for (int j = 0; j < 3; ++j) {
      const double* bj = b + 4 * j;
      R[i][j] = ai[0] * bj[0] + ai[1] * bj[1] + ai[2] * bj[2];
    }
    t[i] = T[0] * ai[0] + T[1] * ai[1] + T[2] * ai[2];
  }
  const double ha[3] = {a[12], a[13], a[14]}, hb[3] = {b[12], b[13], b[14]};
  return Separated<double>(R, ha, hb, t, 1e-5) ? 0 : 1;
}

extern "C" int QOROBBCollideF(const float* a, const float* b) {
  // B's axes as columns, lanes merged by OR: the reserved elements of B's U
  // and V land in the lanes of W.z and W.y, which is why they must be +0.0.
  const __m128 bu = _mm_loadu_ps(b), bv = _mm_loadu_ps(b + 4), bw = _mm_loadu_ps(b + 8);
  const __m128 lane2 = _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, 0));
  const __m128 lo = _mm_unpacklo_ps(bu, bv);                      // U.x V.x U.y V.y
  const __m128 colX = _mm_movelh_ps(lo, bw);                      // U.x V.x W.x W.y
  const __m128 hiVU = _mm_unpackhi_ps(bv, bu);                    // V.z U.z V.r U.r
  const __m128 colY = _mm_or_ps(_mm_movehl_ps(hiVU, lo),          // U.y V.y V.r U.r
                                _mm_and_ps(_mm_shuffle_ps(bw, bw, _MM_SHUFFLE(1, 1, 1, 1)), lane2));
  const __m128 colZ = _mm_or_ps(_mm_unpackhi_ps(bu, bv),          // U.z V.z U.r V.r
                                _mm_and_ps(bw, lane2));
  float x[4], y[4], z[4];
  _mm_storeu_ps(x, colX), _mm_storeu_ps(y, colY), _mm_storeu_ps(z, colZ);

  float R[3][3], t[3];
  const float T[3] = {b[16] - a[16], b[17] - a[17], b[18] - a[18]};
  for (int i = 0; i < 3; ++i) {
    const float* ai = a + 4 * i;
    for (int j = 0; j < 3; ++j) R[i][j] = ai[0] * x[j] + ai[1] * y[j] + ai[2] * z[j];
    t[i] = T[0] * ai[0] + T[1] * ai[1] + T[2] * ai[2];
  }
  const float ha[3] = {a[12], a[13], a[14]}, hb[3] = {b[12], b[13], b[14]};
  return Separated<float>(R, ha, hb, t, 1e-5f) ? 0 : 1;
}
