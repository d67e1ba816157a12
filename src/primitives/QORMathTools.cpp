// Random numbers, decimal rounding and frame reorthonormalisation.
#include "QORMathematics/QORMathTools.h"

#include <cmath>

#include "primitives/QORPrimitivesThresholds.h"

namespace {

constexpr double kRandScale = 4.656612875245797e-10;  // 1 / (2^31 - 1)

// seed <- 16807 seed mod (2^31 - 1), Schrage's form in 32-bit arithmetic.
inline void Step(int32_t& seed) {
  // Unsigned products may wrap modulo 2^32, but their true difference fits a signed 32-bit value.
  // Seed 127773 gives hi = 1 and r = -2836, corrected to 2147480811. A seed in 1..2^31 - 2 stays
  // in that range.
  const uint32_t s = static_cast<uint32_t>(seed);
  const uint32_t hi = s / 127773u;
  int32_t r = static_cast<int32_t>(s * 16807u - hi * 2147483647u);
  if (r < 1) r += 0x7fffffff;
  seed = r;
}

// The decade bounds of a double.
constexpr int kMinExponent = -324;
constexpr int kMaxExponent = 308;

double PositivePow10(int n) {
  double result = 1.0, base = 10.0;
  for (; n > 0; n >>= 1, base *= base)
    if (n & 1) result *= base;
  return result;
}

// Negative powers as 1/10^|n|: 0.1 * 0.1 is not 0.01.
double Pow10(int n) {
  if (n >= 0) return PositivePow10(n);
  if (n >= -308) return 1.0 / PositivePow10(-n);
  // 10^309 overflows a double, so the power is split: n = -320 gives 1e-308 / 1e12.
  return 1e-308 / PositivePow10(-n - 308);
}

// n and p = 10^n for a finite a = |x| > 0.
int Decade(double a, double& p) {
  // frexp writes a as m * 2^e with m in [0.5, 1), so e * log10(2) is an estimate that the two
  // loops correct. For a = 8, e = 4 gives n = 1, and since 10 > 8 it drops to 0.
  int e = 0;
  std::frexp(a, &e);
  int n = static_cast<int>(std::floor(e * 0.3010299956639812));
  // Bounded: below the smallest power of ten the search would never end.
  while (n > kMinExponent && Pow10(n) > a) --n;
  while (n < kMaxExponent && a >= Pow10(n + 1)) ++n;
  p = Pow10(n);
  return n;
}

// Exactly unit kept, exactly null gives the first axis, else divided by the norm.
QORMathVector Normalised(const QORMathVector& v) {
  const double s = v.SquareNorm();
  if (s == 1.0) return v;
  if (s == 0.0) return QORMathVector(1.0, 0.0, 0.0);
  const double n = std::sqrt(s);
  return QORMathVector(v.GetX() / n, v.GetY() / n, v.GetZ() / n);
}

}  // namespace

void QORMathTools::Rand(int32_t& seed, int32_t* value) {
  Step(seed);
  *value = seed;
}

void QORMathTools::Rand(int32_t& seed, double* value) {
  double scale;
  RandTools(seed, scale);
  *value = seed * scale;
}

void QORMathTools::Rand(int32_t& seed, uint32_t count, double* values) {
  for (uint32_t i = 0; i < count; ++i) {
    Step(seed);
    values[i] = seed * kRandScale;
  }
}

void QORMathTools::RandTools(int32_t& seed, double& value) {
  Step(seed);
  value = kRandScale;
}

// Fisher-Yates shuffle: step i swaps entry i with one drawn from i..n - 1. With n = 3 and seed 1
// the draws give j = 1, 2, 2 and the result 1, 2, 0.
void QORMathTools::RandPerm(int32_t& seed, int n, int* permutation) {
  if (n < 1) return;
  for (int i = 0; i < n; ++i) permutation[i] = i;
  for (int i = 0; i < n; ++i) {
    Step(seed);
    const int j = i + static_cast<int>(static_cast<uint32_t>(seed) % static_cast<uint32_t>(n - i));
    const int t = permutation[i];
    permutation[i] = permutation[j], permutation[j] = t;
  }
}

int QORMathTools::GetExponentOfTen(double x, double* power) {
  const double a = std::fabs(x);
  if (!std::isfinite(a)) {
    if (power) *power = a;
    return 0;
  }
  if (a == 0.0) {
    if (power) *power = 1.0;
    return 0;
  }
  double p;
  const int n = Decade(a, p);
  if (power) *power = p;
  return n;
}

double QORMathTools::RoundBaseOfTen(double x, int k) {
  if (!std::isfinite(x)) return x;
  double p = 1.0;
  const int n = x == 0.0 ? 0 : Decade(std::fabs(x), p);
  if (static_cast<long long>(k) - n < -13) return x;
  double r = 0.0;
  // A value one decade below 10^k can still round up to it: 70 with k = 2 gives floor(1.2) = 1, so
  // 100, while 30 gives 0.
  if (static_cast<long long>(n) == static_cast<long long>(k) - 1)
    r = static_cast<int>(std::floor(x / (10.0 * p) + 0.5)) * 10.0 * p;
  if (n < k) return r;
  double y = x;
  // Digits are taken from the top, and only the last one gets the added half. 1234 with k = 2
  // gives 1000 + 200. For a negative x, floor makes the leading digit borrow: -1234 gives -2000,
  // then 766 / 100 + 0.5 yields 8, so -1200.
  for (int pos = n; pos >= k; --pos) {
    double q = y / p;
    if (pos == k) q += 0.5;
    const int d = static_cast<int>(std::floor(q));
    r += d * p;
    y -= d * p;
    p = Pow10(pos - 1);
  }
  return r;
}

HRESULT QORMathTools::AxisReorthonormalization(const QORMathAxis& axis, QORMathAxis& result) {
  static const double eps = qor::prim::EpsilonRel();
  static const double eps2 = qor::prim::SquareEpsilonRel();
  if (&axis == &QORMathOIJK) {
    result = axis;
    return S_OK;
  }
  const QORMathVector u = axis._First, v = axis._Second, w = axis._Third;
  result._Origin = axis._Origin;
  if (u.GetX() == 1.0 && u.GetY() == 0.0 && u.GetZ() == 0.0 && v.GetX() == 0.0 && v.GetY() == 1.0 &&
      v.GetZ() == 0.0 && w.GetX() == 0.0 && w.GetY() == 0.0 && w.GetZ() == 1.0) {
    result = axis;
    return S_OK;
  }
  // m is v freed of its part along u. It is taken before n may be flipped towards w, so the frame
  // keeps the handedness of the input: u = (2,0,0), v = (1,1,0), w = (0,0,-1) gives d = -2 and the
  // unit axes x, y and -z.
  QORMathVector n = u ^ v;
  const QORMathVector m = n ^ u;
  const double d = n * w;
  if (std::fabs(d) > eps) {
    if (d < 0.0) n = -n;
    if (u.SquareNorm() < eps2 || m.SquareNorm() < eps2) return E_FAIL;
    return result.SetVectors(Normalised(u), Normalised(m), Normalised(n));
  }
  // With a mixed product within eps the directions are only made unit, not perpendicular. Short
  // perpendicular vectors also come here, since the product scales with their lengths.
  if (u.SquareNorm() > eps2 && v.SquareNorm() > eps2 && w.SquareNorm() > eps2)
    return result.SetVectors(Normalised(u), Normalised(v), Normalised(w));
  return E_FAIL;
}

HRESULT QORMathTools::SetOrthogonalizedAxis(const QORMathPoint& origin, const QORMathVector& u, const QORMathVector& v,
                                            const QORMathVector& w, QORMathAxis& axis) {
  static const double eps = qor::prim::EpsilonRel();
  static const double eps2 = qor::prim::SquareEpsilonRel();
  // Written before the tests, so E_FAIL leaves the new origin with the old directions.
  axis._Origin = origin;
  if (u.SquareNorm() < eps2 && v.SquareNorm() < eps2 && w.SquareNorm() < eps2) return E_FAIL;
  if (u.IsOrthogonal(v) && u.IsOrthogonal(w) && v.IsOrthogonal(w)) {
    axis._First = u, axis._Second = v, axis._Third = w;
    return S_OK;
  }
  const QORMathVector n = u ^ v;
  if (std::fabs(n * w) < eps) return E_FAIL;
  QORMathVector second = n ^ u;
  QORMathVector third = n * w < 0.0 ? -n : n;
  second.Normalize();
  third.Normalize();
  // u keeps its own length here; the other two have been normalised.
  axis._First = u, axis._Second = second, axis._Third = third;
  return S_OK;
}

void QORMathTools::SetOrthonormalizedAxis(const QORMathPoint& origin, const QORMathVector& u, const QORMathVector& v,
                                          const QORMathVector& w, QORMathAxis& axis) {
  axis._Origin = origin;
  axis._First = u, axis._Second = v, axis._Third = w;
}
