// Cardano's formulas with the trigonometric form for three real roots.
#include "QORMathematics/QORMathCubicSolver.h"

#include <cfloat>
#include <cmath>

#include "primitives/QORPrimitivesLoad.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kNinth = 0.1111111111111111;
constexpr double kOver54 = 0.018518518518518517;

// Notes whether every term handed to it stayed within the normal double
// range: no sum, product or quotient overflowed, and no product or quotient
// of non-zero values underflowed. A solution whose terms all did is kept as
// it came; any other is solved again on coefficients scaled by powers of two.
class InRange {
 public:
  bool Ok() const { return _ok; }
  // A sum, or any value: only overflow can take it out of the range (a sum
  // that falls below the normal range is exact).
  double operator()(double v) {
    _ok = _ok && std::isfinite(v);
    return v;
  }
  double Mul(double x, double y) {
    const double p = x * y;
    _ok = _ok && std::isfinite(x) && std::isfinite(y) && std::isfinite(p) &&
          !(std::fabs(p) < DBL_MIN && x != 0.0 && y != 0.0);
    return p;
  }
  double Div(double x, double y) {
    const double q = x / y;
    _ok = _ok && std::isfinite(x) && std::isfinite(y) && std::isfinite(q) && !(std::fabs(q) < DBL_MIN && x != 0.0);
    return q;
  }

 private:
  bool _ok = true;
};

double Cbrt(double v) {
  const double r = std::pow(std::fabs(v), kThird);
  return v < 0.0 ? -r : r;
}

// Exact zeros count as negligible even where the band itself is 0.
bool Negligible(double v, double band) { return v == 0.0 || std::fabs(v) < band; }

// One Newton step on the monic cubic x^3 + B x^2 + C x + D.
double Newton(double x, double B, double C, double D, InRange& in) {
  const double fp = in(in.Mul(in.Mul(3.0, x), x) + in.Mul(in.Mul(2.0, B), x) + C);
  if (fp == 0.0) return x;
  const double f = in(in.Mul(in(in.Mul(in(x + B), x) + C), x) + D);
  return in(x - in.Div(f, fp));
}

// n / d * 2^k without overflow or underflow on the way: the significands are
// divided (one rounding), the exponents added. n and d finite, d not 0.
double ScaledQuotient(double n, double d, int k) {
  if (n == 0.0) return n / d;
  const int en = std::ilogb(n), ed = std::ilogb(d);
  return std::scalbn(std::scalbn(n, -en) / std::scalbn(d, -ed), en - ed + k);
}

int FloorDiv(int v, int by) { return v >= 0 ? v / by : -((-v + by - 1) / by); }

void Quadratic(double b, double c, double d, int& count, double* roots, InRange& in) {
  const double disc = in(in.Mul(c, c) - in.Mul(in.Mul(4.0, b), d));
  count = 2;
  const double h = in.Div(1.0, in.Mul(2.0, b));
  const double r = in.Mul(-c, h);
  if (disc == 0.0) {
    roots[0] = roots[1] = r;
  } else if (disc < 0.0) {
    count = 0;
  } else {
    const double s = in.Mul(std::sqrt(disc), h);
    roots[0] = in(r + s);
    roots[1] = in(r - s);
  }
}

// The quadratic once a term left the range: x = 2^p y with 2^p the size of
// the larger root, the whole multiplied by 2^shift so that its largest term
// is of unit size. Each root is taken by the form that does not cancel
// (q / b and d / q), the smaller from d itself, which the scaling may have
// pushed below the range.
void ScaledQuadratic(double b, double c, double d, int& count, double* roots) {
  const int eb = std::ilogb(b);
  int p = 0;
  bool any = false;
  if (c != 0.0) p = std::ilogb(c) - eb, any = true;
  if (d != 0.0) {
    const int fromD = FloorDiv(std::ilogb(d) - eb, 2);
    p = any && p > fromD ? p : fromD;
  }
  int top = eb + 2 * p;
  if (c != 0.0 && std::ilogb(c) + p > top) top = std::ilogb(c) + p;
  if (d != 0.0 && std::ilogb(d) > top) top = std::ilogb(d);
  const int shift = -top;
  const double bs = std::scalbn(b, 2 * p + shift), cs = std::scalbn(c, p + shift), ds = std::scalbn(d, shift);
  const double disc = cs * cs - 4.0 * bs * ds;
  count = 2;
  if (disc < 0.0) {
    count = 0;
    return;
  }
  // q = -(cs + sign(cs) sqrt(disc)) / 2; the larger root is q / bs.
  const double q = -0.5 * (cs >= 0.0 ? cs + std::sqrt(disc) : cs - std::sqrt(disc));
  if (q == 0.0) {  // c and d both 0
    roots[0] = roots[1] = 0.0;
    return;
  }
  const double larger = ScaledQuotient(q, bs, p);
  if (disc == 0.0) {
    roots[0] = roots[1] = larger;
    return;
  }
  // d over q unscaled, q * 2^-(p + shift).
  const double smaller = ScaledQuotient(d, q, p + shift);
  // The closed form's order: (-c + sqrt(disc)) / 2b first.
  roots[0] = cs >= 0.0 ? smaller : larger;
  roots[1] = cs >= 0.0 ? larger : smaller;
}

// The closed form on the monic cubic x^3 + B x^2 + C x + D; every term goes
// through in, which leaves the computation as it is.
void Monic(double B, double C, double D, int& count, double* roots, InRange& in) {
  const double e = qor::prim::EpsgRel();
  const double e2 = qor::prim::EpsilonRel();

  // Bands relative to the coefficients: a root is taken as 0 when it is below
  // e times the size of the others, a discriminant as 0 when it is below e
  // times the size of the terms it is formed from.
  const double B2 = in.Mul(B, B), absC = std::fabs(C);
  if (Negligible(D, in.Mul(in.Mul(e, in(std::fabs(B) + std::sqrt(absC))), absC))) {
    roots[0] = 0.0;
    double disc = in(B2 - in.Mul(4.0, C));
    if (std::fabs(disc) < in.Mul(in(absC + B2), e)) disc = 0.0;
    count = 3;
    if (disc == 0.0) {
      roots[1] = roots[2] = in.Div(-B, 2.0);
    } else if (disc < 0.0) {
      count = 1;
    } else {
      const double sq = std::sqrt(disc);
      roots[1] = in(in.Div(-B, 2.0) - in.Div(sq, 2.0));
      roots[2] = in(in.Div(-B, 2.0) + in.Div(sq, 2.0));
    }
    return;
  }

  const double s = in.Mul(B, kThird);
  const double Q = in.Mul(in(in.Mul(3.0, C) - B2), kNinth);
  const double R = in.Mul(in(in.Mul(in(in.Mul(9.0, C) - in.Mul(2.0, B2)), B) - in.Mul(27.0, D)), kOver54);
  // The sizes of the terms Q and R are formed from: their rounding scale,
  // homogeneous with the square and the cube of the roots.
  const double sizeQ = in.Mul(in(in.Mul(3.0, absC) + B2), kNinth);
  const double sizeR =
      in.Mul(in(in.Mul(in(in.Mul(9.0, absC) + in.Mul(2.0, B2)), std::fabs(B)) + in.Mul(27.0, std::fabs(D))), kOver54);

  if (Negligible(Q, in.Mul(e, sizeQ))) {
    if (Negligible(R, in.Mul(e, sizeR))) {
      count = 3;
      roots[0] = roots[1] = roots[2] = -s;
    } else {
      count = 1;
      roots[0] = Newton(in(Cbrt(in.Mul(2.0, R)) - s), B, C, D, in);
    }
    return;
  }

  // The symmetric form is off by about |R| / |Q|: R counts as 0 only while
  // that stays below e times the size of the roots.
  if (Negligible(R, in.Mul(in.Mul(e, sizeR), in.Div(std::fabs(Q), sizeQ)))) {
    double x = -s;
    if (Q <= 0.0) {
      count = 3;
      x = Newton(x, B, C, D, in);
      const double t = std::sqrt(in.Mul(-3.0, Q));
      roots[0] = x;
      roots[1] = in(x - t);
      roots[2] = in(x + t);
    } else {
      count = 1;
      roots[0] = Newton(x, B, C, D, in);
    }
    return;
  }

  const double Q2 = in.Mul(Q, Q), R2 = in.Mul(R, R), Q3 = in.Mul(Q2, Q);
  double delta = in(Q3 + R2);
  if (qor::prim::SolverDiscriminantMode()) {
    // e2 times the rounding scale of Q^3 + R^2: its own terms and what the
    // rounding of Q and R carries into them.
    const double size =
        in(std::fabs(Q3) + R2 + in.Mul(in.Mul(3.0, Q2), sizeQ) + in.Mul(in.Mul(2.0, std::fabs(R)), sizeR));
    if (std::fabs(delta) < in.Mul(size, e2)) delta = 0.0;
  } else if (std::fabs(delta) < in.Mul(R2, e)) {
    delta = 0.0;
  }

  if (delta < 0.0) {
    const double m = std::sqrt(-Q);
    // Rounding may push the ratio just past +-1, where arccos is NaN.
    double ratio = in.Div(R, in.Mul(-Q, m));
    if (ratio > 1.0) ratio = 1.0;
    if (ratio < -1.0) ratio = -1.0;
    const double theta = std::acos(ratio);
    const double x = Newton(in(in.Mul(in.Mul(2.0, m), std::cos(in.Mul(theta, kThird))) - s), B, C, D, in);
    roots[0] = x;
    const double g = in(-B - x);
    const double q = x == 0.0 ? in.Mul(g, g) : in(in.Div(in.Mul(4.0, D), x) + in.Mul(g, g));
    const double t = q >= 0.0 ? std::sqrt(q) : 0.0;
    roots[1] = in.Mul(in(g - t), 0.5);
    roots[2] = in.Mul(in(g + t), 0.5);
    count = 3;
  } else if (delta == 0.0) {
    const double x = Newton(in(in.Mul(2.0, Cbrt(R)) - s), B, C, D, in);
    roots[0] = x;
    roots[1] = roots[2] = in.Mul(-in(x + B), 0.5);
    count = 3;
  } else {
    const double sd = std::sqrt(delta);
    const double x = Newton(in(Cbrt(in(R + sd)) + Cbrt(in(R - sd)) - s), B, C, D, in);
    roots[0] = x;
    count = 1;
  }
}

}  // namespace

void Solver(double a, double b, double c, double d, int& count, double* roots) {
  const double e = qor::prim::EpsgRel();
  count = 0;
  int n = 0;
  double r[3];
  InRange in;
  // Coefficients out of the range themselves are solved as they come.
  const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);

  if (std::fabs(a) < e) {
    if (b == 0.0) {
      // Linear: 1/(2b) would turn every root into NaN or infinity.
      if (c != 0.0) {
        count = 1;
        roots[0] = -d / c;
      }
      return;
    }
    Quadratic(b, c, d, n, r, in);
    if (!in.Ok() && finite) ScaledQuadratic(b, c, d, n, r);
  } else {
    Monic(in.Div(b, a), in.Div(c, a), in.Div(d, a), n, r, in);
    if (!in.Ok() && finite) {
      // x = 2^p y with 2^p the size of the roots: the monic coefficients in y
      // are then at most 2, 4 and 8, taken straight from the raw ones.
      const int ea = std::ilogb(a);
      int p = 0;
      bool any = false;
      const double raw[3] = {b, c, d};
      for (int k = 0; k < 3; ++k) {
        if (raw[k] == 0.0) continue;
        const int size = FloorDiv(std::ilogb(raw[k]) - ea, k + 1);
        p = any && p > size ? p : size;
        any = true;
      }
      // Terms of unit size: nothing left to watch.
      InRange unwatched;
      Monic(ScaledQuotient(b, a, -p), ScaledQuotient(c, a, -2 * p), ScaledQuotient(d, a, -3 * p), n, r, unwatched);
      // A root beyond the double range comes out as an infinity of its sign.
      for (int i = 0; i < n; ++i) r[i] = std::scalbn(r[i], p);
    }
  }
  for (int i = 0; i < n; ++i) roots[i] = r[i];
  count = n;
}
