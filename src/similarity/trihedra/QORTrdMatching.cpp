// Decisions on one pair of trihedra: can they correspond, which
// transformations carry one onto the other, does a given one, and the
// scores that rank candidate pairs.
#include <cfloat>
#include <cmath>
#include <iostream>

#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrd.h"
#include "similarity/trihedra/QORTrdMatchingTools.h"

using qor::similarity::CosineThreshold;

namespace {

// The scale ratio of two sizes: differ is set when the squared difference
// passes the tolerance, then r = size2 / size1 guarded against overflow and
// underflow. False when the quotient cannot be represented.
bool ScaleRatio(double size1, double size2, double squareLengthTol, bool& differ, double& r) {
  // The test works on the squared difference, so squareLengthTol is a length squared. Sizes 10 and
  // 10.5 with a tolerance of 0.01 give 0.25, hence differ is set and r becomes 1.05.
  const double delta = size1 - size2;
  differ = delta * delta > squareLengthTol;
  r = 1.0;
  if (!differ) return true;
  const double a1 = std::fabs(size1), a2 = std::fabs(size2);
  // A zero size1 against a nonzero size2 ends here, so the division below never sees a zero
  // divisor. The a1 < 1.0 test comes first to keep a1 * DBL_MAX from overflowing.
  if (a1 < 1.0 && a2 > a1 * DBL_MAX) return false;
  // A quotient too small for a normal double is flushed to 0 instead of being computed.
  if (size2 == 0.0 || (a1 > 1.0 && a2 < a1 * DBL_MIN))
    r = 0.0;
  else
    r = size2 / size1;
  return true;
}

QORMathTransformation Translation(const QORMathVector& t) { return QORMathTransformation(t); }

// Maps the frame (I1, w, K1) at P1 onto (A, B, C) at Q.
QORMathTransformation FrameMap(const QORMathPoint& P1, const QORMathVector& I1, const QORMathVector& w,
                               const QORMathVector& K1, const QORMathPoint& Q, const QORMathVector& A,
                               const QORMathVector& B, const QORMathVector& C) {
  double coef[12];
  const double i1[3] = {I1.GetX(), I1.GetY(), I1.GetZ()};
  const double w1[3] = {w.GetX(), w.GetY(), w.GetZ()};
  const double k1[3] = {K1.GetX(), K1.GetY(), K1.GetZ()};
  // Each turn builds one column of A*I1^T + B*w^T + C*K1^T. When (I1, w, K1) is orthonormal, that
  // matrix sends I1 to A, w to B and K1 to C, keeping the lengths of A, B and C.
  for (int col = 0; col < 3; ++col) {
    const QORMathVector c = A * i1[col] + B * w1[col] + C * k1[col];
    coef[3 * col] = c.GetX();
    coef[3 * col + 1] = c.GetY();
    coef[3 * col + 2] = c.GetZ();
  }
  // The image of P1 under the linear part alone. Subtracting it from Q gives the translation,
  // stored in coefficients 9 to 11, that makes P1 land exactly on Q.
  const QORMathVector rp = QORMathVector(coef[0], coef[1], coef[2]) * P1.GetX() +
                           QORMathVector(coef[3], coef[4], coef[5]) * P1.GetY() +
                           QORMathVector(coef[6], coef[7], coef[8]) * P1.GetZ();
  coef[9] = Q.GetX() - rp.GetX();
  coef[10] = Q.GetY() - rp.GetY();
  coef[11] = Q.GetZ() - rp.GetZ();
  return QORMathTransformation(coef, 12);
}

// The mirror in the plane through Q with normal m after the translation by
// t, then the scaling about Q when the sizes differ.
QORMathTransformation HoleMirror(const QORMathPoint& Q, const QORMathVector& m, const QORMathVector& t, bool differ,
                                 double r) {
  // The translation acts first and brings P1 to Q, which lies on the mirror plane and is the
  // centre of the scaling. Both later steps therefore leave it there, and the order must stay.
  QORMathTransformation X = QORMathTransformation(Q, m) * Translation(t);
  if (differ) X = QORMathTransformation(Q, r) * X;
  return X;
}

}  // namespace

namespace qor::similarity {
// Second-order expansion of the cosine, so unit vectors can be compared by their dot product
// without an acos. A tolerance of 0.1 gives 0.995.
double CosineThreshold(double angleTol) { return 1.0 - angleTol * 0.5 * angleTol; }
}  // namespace qor::similarity

// The cheap filter that the other forms and IsEqual run first. It looks at type, surface types and
// angle, and ignores position and orientation.
unsigned char QORTrd::IsIsometric(QORTrd& other, double angleTol) {
  return _Type == other._Type && IsSameSurfaceType(other) && std::fabs(_Angle - other._Angle) <= angleTol;
}

unsigned char QORTrd::IsIsometric(double size1, const QORMathTransformation& T0, QORTrd& other, double size2, int sign,
                                  double angleTol, double squareLengthTol, QORListValQORMathTransformation& result) {
  // Emptied before the first test, so a refusal leaves no result of an earlier call behind.
  result.RemoveAll(QORCollec::KeepAllocation);
  if (!IsIsometric(other, angleTol)) return 0;
  // The types are equal by now, so both trihedra are holes or neither is. Holes are matched on
  // origin and K alone, the others on all three axes.
  const bool hole1 = _Type == VertexHoleEnd, hole2 = other._Type == VertexHoleEnd;
  if (!hole1 && !hole2) {
    QORMathVector axes1[3] = {_I, _J, _K}, axes2[3] = {other._I, other._J, other._K};
    return IsIsometric(_Origin, axes1, size1, T0, other._Origin, axes2, size2, sign, angleTol, squareLengthTol,
                       result);
  }
  if (hole1 && hole2)
    return IsIsometric(_Origin, _K, size1, T0, other._Origin, other._K, size2, sign, angleTol, squareLengthTol,
                       result);
  return 0;
}

unsigned char QORTrd::IsIsometric(QORMathPoint& P1, QORMathVector* const axes1, double size1,
                                  const QORMathTransformation& T0, QORMathPoint& P2, QORMathVector* const axes2,
                                  double size2, int sign, double angleTol, double squareLengthTol,
                                  QORListValQORMathTransformation& result) {
  bool differ;
  double r;
  if (!ScaleRatio(size1, size2, squareLengthTol, differ, r)) return 0;
  const double c = CosineThreshold(angleTol);
  const QORMathVector &I1 = axes1[0], &J1 = axes1[1], &K1 = axes1[2];
  const QORMathPoint Q = T0 * P2;
  const QORMathVector& a = sign > 0 ? axes2[0] : axes2[1];
  const QORMathVector& b = sign > 0 ? axes2[1] : axes2[0];
  QORMathVector A = T0 * a;
  QORMathVector B = (T0 * (axes2[2] ^ a)) * static_cast<double>(sign);
  QORMathVector C = T0 * axes2[2];
  const QORMathVector w = K1 ^ I1;
  // Same size and directions already in agreement: a plain translation is returned instead of a
  // matrix that differs from it only by noise.
  if (!differ && C * K1 > c && B * w > c && A * I1 > c) {
    result.Append(Translation(Q - P1));
    return 1;
  }
  // Stretching the target axes by r puts the scaling into the matrix that FrameMap builds.
  if (differ) A = A * r, B = B * r, C = C * r;
  const QORMathTransformation X = FrameMap(P1, I1, w, K1, Q, A, B, C);
  // I1 and K1 are matched by construction, so only J1 is left to check. Its image has length r,
  // hence the bound r * c: with r = 2 and c = 0.995 the product must exceed 1.99. With r = 0 the
  // strict test fails.
  if ((X * J1) * (T0 * b) > r * c) {
    result.Append(X);
    return 1;
  }
  return 0;
}

unsigned char QORTrd::IsIsometric(QORMathPoint& P1, QORMathVector& K1, double size1, const QORMathTransformation& T0,
                                  QORMathPoint& P2, QORMathVector& K2, double size2, int sign, double angleTol,
                                  double squareLengthTol, QORListValQORMathTransformation& result) {
  bool differ;
  double r;
  if (!ScaleRatio(size1, size2, squareLengthTol, differ, r)) return 0;
  const double c = CosineThreshold(angleTol);
  const QORMathPoint Q = T0 * P2;
  const QORMathVector k = T0 * K2;
  const QORMathVector t = Q - P1;
  if (sign > 0) {
    if (!differ && k * K1 > c) {
      result.Append(Translation(t));
      return 1;
    }
    const QORMathVector n = K1 ^ k;
    // Parallel or opposite axes: no rotation is defined.
    if (!(n.SquareNorm() > angleTol * angleTol)) return 0;
    // The translation has already put P1 on Q, and the rotation axis passes through Q, so turning
    // K1 onto k does not move the origin again.
    const double angle = K1.GetAngleTo(k, n);
    QORMathTransformation X = QORMathTransformation(angle, QORMathLine(Q, n)) * Translation(t);
    if (differ) X = QORMathTransformation(Q, r) * X;
    result.Append(X);
    return 1;
  }
  if (sign < 0) {
    // For unit axes, the mirror with normal k - K1 exchanges them. With K1 = (0,0,1) and k =
    // (1,0,0), m is (1,0,-1) and K1 reflects to (1,0,0).
    QORMathVector m = k - K1;
    bool second = false;
    if (m.SquareNorm() < angleTol * angleTol) {
      // The axes agree: any plane through the axis mirrors it.
      m = QORMathVector(0, 0, 1) ^ K1;
      // Z ^ K1 vanishes when the axis runs along Z; X is then perpendicular to it and gives a
      // usable normal.
      if (m.Norm() < angleTol) m = QORMathVector(1, 0, 0) ^ K1;
      StabilizeOrientation(m);
      second = true;
    }
    result.Append(HoleMirror(Q, m, t, differ, r));
    if (second) {
      // A second plane through the axis, at right angles to the first. The list then holds two
      // mirrors although the return value is still 1, so it is a flag and not a count.
      QORMathVector m2 = m ^ K1;
      StabilizeOrientation(m2);
      result.Append(HoleMirror(Q, m2, t, differ, r));
    }
    return 1;
  }
  return 0;
}

unsigned char QORTrd::IsEqual(const QORMathTransformation& T, QORTrd& other, double angleTol, double squareLengthTol,
                              int verbose) {
  // Prints the reason only when verbose is set and hands the verdict back, so each exit is a
  // single return.
  auto verdict = [verbose](unsigned char v, auto&&... text) {
    if (verbose) (std::cout << ... << text) << "\n";
    return v;
  };
  const QORTrd& b = other;
  if (!IsIsometric(other, angleTol)) return verdict(0, "Not isometric");
  const double c = CosineThreshold(angleTol);
  const double d2 = _Origin.SquareDistanceTo(T * b._Origin);
  // Written so that a NaN fails each test instead of passing it.
  if (!(d2 <= squareLengthTol))
    return verdict(0, "Not same origin (distance ", std::sqrt(d2), "mm > ", std::sqrt(squareLengthTol), "mm)");
  const QORMathVector k = T * b._K;
  // Comparing with kn * c instead of c makes the test independent of a scaling in T: with scale 2
  // and c = 0.995 the product must reach 1.99.
  const double kn = k.Norm(), kk = k * _K;
  // A null image has no direction to agree with.
  if (!(kk >= kn * c) || !(kn > 0.0)) return verdict(0, "Vector issue 1 (", kk, " < ", kn * c, ")");
  if (_Type == VertexHoleEnd) return verdict(1, "Mapped !");
  QORMathVector v;
  if (T.GetDataMatrix().Determinant() > 0.0) {
    v = T * b._I;
  } else {
    switch (_Type) {
      case VertexJAgainstI: v = T * b._J; break;
      case VertexReversedI: v = T * (-b._I); break;
      case VertexSameI:
      case VertexSameIRectified:
      case VertexAnisotropy: v = T * b._I; break;
      default: v = k; break;  // no second axis of its own
    }
  }
  const double vn = v.Norm(), vi = v * _I;
  if (!(vi >= vn * c) || !(vn > 0.0)) return verdict(0, "Vector issue 2 (", vi, " < ", vn * c, ")");
  return verdict(1, "Mapped !");
}

// Compares coefficient by coefficient, not by norm: the translation (9 to 11) against the length
// tolerance, the matrix (0 to 8) against the angle tolerance. A NaN fails.
unsigned char QORTrd::AreEqual(const QORMathTransformation& T1, const QORMathTransformation& T2, double lengthTol,
                               double angleTol) {
  double a[12], b[12];
  T1.GetCoef(a, 12);
  T2.GetCoef(b, 12);
  for (int i = 11; i >= 9; --i)
    if (!(std::fabs(a[i] - b[i]) <= lengthTol)) return 0;
  for (int i = 0; i < 9; ++i)
    if (!(std::fabs(a[i] - b[i]) <= angleTol)) return 0;
  return 1;
}

unsigned char QORTrd::IsAMirror(const QORMathTransformation& T, double squareLengthTol) {
  const double e = QORGetDefaultTolerance().EpsgForRelativeTest();
  const double det = T.GetDataMatrix().Determinant();
  // The determinant must be -1 within a relative tolerance, which rules out direct maps and scaled
  // reflections before the plane is asked for.
  if (!(std::fabs(det + 1.0) <= (std::fmax(1.0, std::fabs(det)) + 1.0) * e)) return 0;
  QORMathPlane plane;
  if (!T.IsReflection(plane)) return 0;
  QORMathVector n;
  plane.GetNormal(n);
  // A translation along the normal only shifts the mirror plane, but one within the plane makes a
  // glide. For the plane z = 0, (0,0,4) gives 0 and passes, while (3,0,0) gives 9.
  return (n ^ T.GetDataVector()).SquareNorm() <= squareLengthTol;
}

// Lower is better: for unit axes 0 means full agreement and 6 means both are opposite. K weighs
// twice as much as I.
double QORTrd::Product(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b) {
  return 3.0 - 2.0 * (a._K * (T * b._K)) - a._I * (T * b._I);
}

double QORTrd::Symmetry(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b) {
  return 2.0 - a._I * (T * b._J) - a._J * (T * b._I);
}

// Between mirror images, the sum of an axis and its image lies in the mirror plane while d is
// normal to it, so each product is 0 for a true mirror. The worst of the three axes decides.
double QORTrd::PMirror(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b, double) {
  const QORMathVector d = (T * b._Origin) - a._Origin;
  const double mI = std::fabs((a._I + T * b._I) * d);
  const double mJ = std::fabs((a._J + T * b._J) * d);
  const double mK = std::fabs((a._K + T * b._K) * d);
  return 0.25 * std::fmax(mK, std::fmax(mJ, mI));
}

// PMirror grows with the distance d while the other scores are pure numbers, so rank candidates
// only against others of the same kind.
double QORTrd::XProduct(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b, SimilarityType kind,
                        double unused) {
  switch (kind) {
    case DirectSimilarity:
    case DirectIsometry:
    case TranslationOnly: return Product(a, T, b);
    case MirrorSymmetry: return PMirror(a, T, b, unused);
    default: return Symmetry(a, T, b);
  }
}
