// Sine and cosine: the coefficient block, the processor test, the scalar forms
// and the array dispatch.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "QORMathematics/QORMathSincos.h"
#include "linalg/trig/QORSincosForms.h"
#include "platform/os/QOROsProcessorFeatures.h"

namespace {

using namespace qor::linalg;

constexpr SincosBlock MakeBlock() {
  SincosBlock b{};
  for (int c = 0; c < 15; ++c) {
    for (double& v : b.two[c]) v = SincosValue(c);
    for (double& v : b.four[c]) v = SincosValue(c);
  }
  b.signMask[0] = b.signMask[1] = 0x8000000000000000ull;
  for (int m = 0; m < 7; ++m)
    for (int l = 0; l < 4; ++l) b.masks[m][l] = (m < 4 ? l <= m : l >= m - 3) ? ~uint64_t(0) : 0;
  return b;
}

// Constant from the start: nothing is copied, so no reader can see it half made.
constexpr SincosBlock kBlock = MakeBlock();

// The truncating conversion of the processor: out of range or NaN gives the
// integer indefinite value, whatever the rounding mode.
inline int32_t TruncatePortable(double v) {
  return (v < 2147483648.0 && v > -2147483649.0) ? int32_t(v) : INT32_MIN;
}

inline double K(int c) { return SincosValue(c); }

// Everything up to the recombination; t is the truncated a * 8/pi.
inline void Polynomials(double a, int32_t t, double& C, double& S, uint32_t& j) {
  j = (uint32_t(t) + 1u) & ~1u;
  const double r = a - double(int32_t(j)) * K(kPiOver8);
  const double z = r * r;
  C = ((((K(kC5) * z + K(kC4)) * z + K(kC3)) * z + K(kC2)) * z + K(kC1)) * z + K(kC0);
  S = (((((K(kS5) * z + K(kS4)) * z + K(kS3)) * z + K(kS2)) * z + K(kS1)) * z + K(kS0)) * r;
}

// The eight octants of pi/4 (q = (j / 2) mod 8), then the sign of x.
inline void Octant(unsigned q, double C, double S, bool negative, double a, double* cosine, double* sine) {
  const double h = K(kHalfRoot2);
  double c, s;
  switch (q & 7u) {
    case 0: c = C, s = S; break;
    case 1: c = (C - S) * h, s = (S + C) * h; break;
    case 2: c = -S, s = C; break;
    case 3: c = -((S + C) * h), s = (C - S) * h; break;
    case 4: c = -C, s = -S; break;
    case 5: c = -((C - S) * h), s = -((S + C) * h); break;
    case 6: c = S, s = -C; break;
    default: c = (S + C) * h, s = -((C - S) * h); break;
  }
  if (negative) s = -s;
  if (a == HUGE_VAL) c = s = std::nan("");  // no sine of an infinity
  *cosine = c, *sine = s;
}

}  // namespace

extern "C" {
int QORSincosUseAvx = 0;
int QORSincosHasSSE41 = 0;
const SincosBlock* QORSincosBlock = nullptr;
}

QOR_EXTERN_C int QORMathAvx(void) {
  const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
  const unsigned c = f.leaf1.ecx;
  QORSincosHasSSE41 = int(c & 0x80000u);
  constexpr unsigned kXsaveOsxsaveAvx = (1u << 26) | (1u << 27) | (1u << 28);
  if (f.IsAmd() || (c & kXsaveOsxsaveAvx) != kXsaveOsxsaveAvx) return 0;
  return f.OsSavesAvx() ? 6 : 0;
}

QOR_EXTERN_C const void* QORSincosInit(void) {
  static const SincosBlock* const made = [] {
    QORSincosUseAvx = QORMathAvx();
    QORSincosBlock = &kBlock;
    return &kBlock;
  }();
  return made;
}

QOR_EXTERN_C void QORSincos40(double x, double* cosine, double* sine) {
  if (QORSincosBlock == nullptr) QORSincosInit();
  const bool negative = 0 > x;
  const double a = negative ? -x : x;
  double C, S;
  uint32_t j;
  Polynomials(a, _mm_cvttsd_si32(_mm_set_sd(a * K(kEightOverPi))), C, S, j);
  Octant(unsigned(int32_t(j) / 2) & 7u, C, S, negative, a, cosine, sine);
}

QOR_EXTERN_C int QORSincosC(double x, double* cosine, double* sine) {
  const bool negative = 0 > x;
  const double a = negative ? -x : x;
  const int32_t t = TruncatePortable(a * K(kEightOverPi));
  double C, S;
  uint32_t j;
  Polynomials(a, t, C, S, j);
  const unsigned code = (uint32_t(t) + 1u) & 15u;  // octants in pairs of codes
  Octant(code >> 1, C, S, negative, a, cosine, sine);
  return int(code);
}

namespace {

// The array form's roads, first match wins: AVX from four values on, then
// SSE4.1, then SSE2. A new kernel is one more row.
struct SincosRoad {
  bool (*takes)(int count);
  void (*run)(const double* x, double* cosine, double* sine, int count, const void* block);
};

bool AvxTakes(int count) { return count >= 4 && QORSincosUseAvx != 0; }
bool Sse41Takes(int) { return QORSincosHasSSE41 != 0; }
bool Sse2Takes(int) { return true; }
void RunSse41(const double* x, double* cosine, double* sine, int count, const void*) {
  qor::linalg::SincosSSE41(x, cosine, sine, count);
}
void RunSse2(const double* x, double* cosine, double* sine, int count, const void*) {
  QORSincosSSE2(x, cosine, sine, count);
}

constexpr SincosRoad kSincosRoads[] = {{&AvxTakes, &QORSincosAvx}, {&Sse41Takes, &RunSse41}, {&Sse2Takes, &RunSse2}};

}  // namespace

QOR_EXTERN_C void QORSincosArray(const double* x, double* cosine, double* sine, int count) {
  const void* block = QORSincosInit();
  if (count <= 0) return;
  for (const SincosRoad& road : kSincosRoads)
    if (road.takes(count)) {
      road.run(x, cosine, sine, count, block);
      return;
    }
}
