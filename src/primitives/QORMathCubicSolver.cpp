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

  if (std::fabs(d) < e) {
    roots[0] = 0.0;
    double disc = B * B - 4.0 * C;
    if (std::fabs(disc) < (std::fabs(C) + B * B + 1.0) * e) disc = 0.0;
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
  const double Q = (3.0 * C - B * B) * kNinth;
  const double R = ((9.0 * C - 2.0 * B * B) * B - 27.0 * D) * kOver54;

  if (std::fabs(Q) < e) {
    if (std::fabs(R) < e) {
      count = 3;
      roots[0] = roots[1] = roots[2] = -s;
    } else {
      count = 1;
      roots[0] = Newton(Cbrt(2.0 * R) - s, B, C, D);
    }
    return;
  }

  if (std::fabs(R) < e) {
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

  double delta = Q * Q * Q + R * R;
  if (qor::prim::SolverDiscriminantMode()) {
    if (std::fabs(delta) < (R * R + 1.0) * e2) delta = 0.0;
  } else if (std::fabs(delta) < R * R * e) {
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
