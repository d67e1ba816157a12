// Cardano's formulas with the trigonometric form for three real roots.
#include "QORMathematics/QORMathCubicSolver.h"

#include <cmath>

#include "primitives/QORPrimitivesLoad.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kNinth = 0.1111111111111111;
constexpr double kOver54 = 0.018518518518518517;

double Cbrt(double v) {
  const double r = std::pow(std::fabs(v), kThird);
  return v < 0.0 ? -r : r;
}

// Exact zeros count as negligible even where the band itself is 0.
bool Negligible(double v, double band) { return v == 0.0 || std::fabs(v) < band; }

// One Newton step on the monic cubic x^3 + B x^2 + C x + D.
double Newton(double x, double B, double C, double D) {
  const double fp = 3.0 * x * x + 2.0 * B * x + C;
  if (fp == 0.0) return x;
  const double f = ((x + B) * x + C) * x + D;
  return x - f / fp;
}

}  // namespace

void Solver(double a, double b, double c, double d, int& count, double* roots) {
  const double e = qor::prim::EpsgRel();
  const double e2 = qor::prim::EpsilonRel();
  count = 0;

  if (std::fabs(a) < e) {
    if (b == 0.0) {
      // Linear: 1/(2b) would turn every root into NaN or infinity.
      if (c != 0.0) {
        count = 1;
        roots[0] = -d / c;
      }
      return;
    }
    const double disc = c * c - 4.0 * b * d;
    count = 2;
    const double h = 1.0 / (2.0 * b);
    const double r = -c * h;
    if (disc == 0.0) {
      roots[0] = roots[1] = r;
    } else if (disc < 0.0) {
      count = 0;
    } else {
      const double s = std::sqrt(disc) * h;
      roots[0] = r + s;
      roots[1] = r - s;
    }
    return;
  }

  const double B = b / a, C = c / a, D = d / a;

  // Bands relative to the coefficients: a root is taken as 0 when it is below
  // e times the size of the others, a discriminant as 0 when it is below e
  // times the size of the terms it is formed from.
  const double B2 = B * B, absC = std::fabs(C);
  if (Negligible(D, e * (std::fabs(B) + std::sqrt(absC)) * absC)) {
    roots[0] = 0.0;
    double disc = B2 - 4.0 * C;
    if (std::fabs(disc) < (absC + B2) * e) disc = 0.0;
    count = 3;
    if (disc == 0.0) {
      roots[1] = roots[2] = -B / 2.0;
    } else if (disc < 0.0) {
      count = 1;
    } else {
      const double sq = std::sqrt(disc);
      roots[1] = -B / 2.0 - sq / 2.0;
      roots[2] = -B / 2.0 + sq / 2.0;
    }
    return;
  }

  const double s = B * kThird;
  const double Q = (3.0 * C - B2) * kNinth;
  const double R = ((9.0 * C - 2.0 * B2) * B - 27.0 * D) * kOver54;
  // The sizes of the terms Q and R are formed from: their rounding scale,
  // homogeneous with the square and the cube of the roots.
  const double sizeQ = (3.0 * absC + B2) * kNinth;
  const double sizeR = ((9.0 * absC + 2.0 * B2) * std::fabs(B) + 27.0 * std::fabs(D)) * kOver54;

  if (Negligible(Q, e * sizeQ)) {
    if (Negligible(R, e * sizeR)) {
      count = 3;
      roots[0] = roots[1] = roots[2] = -s;
    } else {
      count = 1;
      roots[0] = Newton(Cbrt(2.0 * R) - s, B, C, D);
    }
    return;
  }

  // The symmetric form is off by about |R| / |Q|: R counts as 0 only while
  // that stays below e times the size of the roots.
  if (Negligible(R, e * sizeR * (std::fabs(Q) / sizeQ))) {
    double x = -s;
    if (Q <= 0.0) {
      count = 3;
      x = Newton(x, B, C, D);
      const double t = std::sqrt(-3.0 * Q);
      roots[0] = x;
      roots[1] = x - t;
      roots[2] = x + t;
    } else {
      count = 1;
      roots[0] = Newton(x, B, C, D);
    }
    return;
  }

  const double Q2 = Q * Q, R2 = R * R;
  double delta = Q2 * Q + R2;
  if (qor::prim::SolverDiscriminantMode()) {
    // e2 times the rounding scale of Q^3 + R^2: its own terms and what the
    // rounding of Q and R carries into them.
    const double size = std::fabs(Q2 * Q) + R2 + 3.0 * Q2 * sizeQ + 2.0 * std::fabs(R) * sizeR;
    if (std::fabs(delta) < size * e2) delta = 0.0;
  } else if (std::fabs(delta) < R2 * e) {
    delta = 0.0;
  }

  if (delta < 0.0) {
    const double m = std::sqrt(-Q);
    // Rounding may push the ratio just past +-1, where arccos is NaN.
    double ratio = R / (-Q * m);
    if (ratio > 1.0) ratio = 1.0;
    if (ratio < -1.0) ratio = -1.0;
    const double theta = std::acos(ratio);
    const double x = Newton(2.0 * m * std::cos(theta * kThird) - s, B, C, D);
    roots[0] = x;
    const double g = -B - x;
    const double q = x == 0.0 ? g * g : 4.0 * D / x + g * g;
    const double t = q >= 0.0 ? std::sqrt(q) : 0.0;
    roots[1] = (g - t) * 0.5;
    roots[2] = (g + t) * 0.5;
    count = 3;
  } else if (delta == 0.0) {
    const double x = Newton(2.0 * Cbrt(R) - s, B, C, D);
    roots[0] = x;
    roots[1] = roots[2] = -(x + B) * 0.5;
    count = 3;
  } else {
    const double sd = std::sqrt(delta);
    const double x = Newton(Cbrt(R + sd) + Cbrt(R - sd) - s, B, C, D);
    roots[0] = x;
    count = 1;
  }
}
