// The 3x3 matrix: classification into shape tags, the tag-aware operators,
// inverse, nearest isometry and the real eigen decomposition.
#include "QORMathematics/QORMath3x3Matrix.h"

#include <cmath>

#include "QORMathematics/QORMathCubicSolver.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

// Stores a 3x3 matrix with an integer tag for its shape, and uses the tag to shorten determinants,
// inverses, products and eigenvalue searches. Tag 3 is the identity, 1 and -1 are isometries of
// positive or negative determinant, 2 and -2 are scaled isometries, and 0 is a matrix with no
// recognised shape. The tag must agree with the coefficients, so setters end in Classify, while
// products and scalings derive it from their operands where they can. MakeIsometry pulls drifted
// products back to an isometry. The eigen code works on a copy scaled by the largest coefficient,
// then scales the values back.
constexpr const char* kMatrixSource = "Mathematics\\YN000MAT.m\\src\\QORMath3x3Matrix";

// Tag of k times the identity. Zero falls through to 0 because a null matrix has no inverse and no
// sign.
int ScalarTag(double k) {
  if (k == 1.0) return 3;
  if (k == -1.0) return -1;
  if (k > 0.0) return 2;
  if (k < 0.0) return -2;
  return 0;
}

}  // namespace

QORMath3x3Matrix::QORMath3x3Matrix(const QORMathVector& c1, const QORMathVector& c2, const QORMathVector& c3)
    : a11(c1.GetX()), a12(c2.GetX()), a13(c3.GetX()), a21(c1.GetY()), a22(c2.GetY()), a23(c3.GetY()),
      a31(c1.GetZ()), a32(c2.GetZ()), a33(c3.GetZ()), tag(0) {
  Classify();
}

// Outer product: coefficient (i, j) is u[i] * v[j]. The columns are multiples of u, so the
// determinant is zero and Classify leaves tag 0.
QORMath3x3Matrix::QORMath3x3Matrix(const QORMathVector& u, const QORMathVector& v)
    : a11(u.GetX() * v.GetX()), a12(u.GetX() * v.GetY()), a13(u.GetX() * v.GetZ()), a21(u.GetY() * v.GetX()),
      a22(u.GetY() * v.GetY()), a23(u.GetY() * v.GetZ()), a31(u.GetZ() * v.GetX()), a32(u.GetZ() * v.GetY()),
      a33(u.GetZ() * v.GetZ()), tag(0) {
  Classify();
}

// Reflection through the plane normal to n, I - 2 n tn. The formula needs a unit normal, hence the
// normalized copy; the tag is then known without calling Classify.
QORMath3x3Matrix::QORMath3x3Matrix(const QORMathVector& n) : tag(-1) {
  QORMathVector u = n;
  u.Normalize();
  const double x = u.GetX(), y = u.GetY(), z = u.GetZ();
  a11 = 1.0 - 2.0 * (x * x), a12 = -2.0 * (x * y), a13 = -2.0 * (x * z);
  a21 = -2.0 * (y * x), a22 = 1.0 - 2.0 * (y * y), a23 = -2.0 * (y * z);
  a31 = -2.0 * (z * x), a32 = -2.0 * (z * y), a33 = 1.0 - 2.0 * (z * z);
}

// Rotation about axis by angle in radians. With a unit axis, y*y + z*z equals 1 - x*x, so a11 is
// the usual c + (1 - c) * x * x. For axis Z and a quarter turn, a12 is -1 and a21 is 1.
QORMath3x3Matrix::QORMath3x3Matrix(const QORMathVector& axis, const double& angle) : tag(1) {
  QORMathVector u = axis;
  u.Normalize();
  const double x = u.GetX(), y = u.GetY(), z = u.GetZ();
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  a11 = (y * y + z * z) * c + x * x;
  a22 = (x * x + z * z) * c + y * y;
  a33 = (x * x + y * y) * c + z * z;
  a12 = t * x * y - s * z;
  a21 = t * x * y + s * z;
  a13 = t * x * z + s * y;
  a31 = t * x * z - s * y;
  a23 = t * y * z - s * x;
  a32 = t * y * z + s * x;
}

QORMath3x3Matrix::QORMath3x3Matrix(double k)
    : a11(k), a12(0.0), a13(0.0), a21(0.0), a22(k), a23(0.0), a31(0.0), a32(0.0), a33(k), tag(ScalarTag(k)) {}

QORMath3x3Matrix::QORMath3x3Matrix(double a, double b, double c)
    : a11(a), a12(0.0), a13(0.0), a21(0.0), a22(b), a23(0.0), a31(0.0), a32(0.0), a33(c), tag(0) {
  // Equal diagonal terms go through ScalarTag because Classify cannot produce tag 3: it would
  // label the identity 1.
  if (a == b && b == c)
    tag = ScalarTag(a);
  else
    Classify();
}

QORMath3x3Matrix::QORMath3x3Matrix(double c11, double c12, double c13, double c21, double c22, double c23,
                                   double c31, double c32, double c33)
    : a11(c11), a12(c12), a13(c13), a21(c21), a22(c22), a23(c23), a31(c31), a32(c32), a33(c33), tag(0) {
  Classify();
}

// Determinant expanded from the coefficients without reading the tag, so Classify and the product
// can call it while the tag is still unsettled.
double QORMath3x3Matrix::Cofactor() const {
  return a13 * a21 * a32 + a11 * a22 * a33 + a12 * a23 * a31 - a13 * a22 * a31 - a11 * a23 * a32 - a21 * a12 * a33;
}

// Isometries return exactly 1 or -1, free of the rounding that Cofactor would bring.
double QORMath3x3Matrix::Determinant() const {
  if (tag == -1) return -1.0;
  if (tag == 1 || tag == 3) return 1.0;
  return Cofactor();
}

// Largest absolute coefficient, not the largest row sum.
double QORMath3x3Matrix::InfiniteNorm() const {
  const double c[9] = {a11, a12, a13, a21, a22, a23, a31, a32, a33};
  double m = 0.0;
  for (double v : c) m = std::fabs(v) > m ? std::fabs(v) : m;
  return m;
}

// Recomputes the tag from the coefficients alone. It yields 0, 1, -1, 2 or -2; anything that
// changes a coefficient directly must call it or set a tag it can justify.
void QORMath3x3Matrix::Classify() {
  const double e = qor::prim::EpsgRel();
  tag = 0;
  const QORMathVector c1 = GetFirstColumn(), c2 = GetSecondColumn(), c3 = GetThirdColumn();
  const double L1 = c1.Norm(), L2 = c2.Norm(), L3 = c3.Norm();
  // Orthogonality is tested relative to the column lengths, so the answer does not depend on
  // scale. A null column passes here and is stopped by the determinant test below.
  if (std::fabs(c1 * c2) > e * L1 * L2 || std::fabs(c1 * c3) > e * L1 * L3 || std::fabs(c2 * c3) > e * L2 * L3)
    return;
  const double d = Cofactor();
  if (d * d < qor::prim::SquareEpsilonRel()) return;
  if (std::fabs(L1 - 1.0) < e && std::fabs(L2 - 1.0) < e && std::fabs(L3 - 1.0) < e) {
    tag = d > 0.0 ? 1 : -1;
    return;
  }
  // For k times an isometry, |d| is k cubed, so r recovers k and each column must have length r.
  // With k = 2, d is 8 and r is 2; orthogonal columns of unequal length keep tag 0.
  const double r = std::pow(std::fabs(d), 0.3333333333333333);
  if (std::fabs(L1 / r - 1.0) > e || std::fabs(L2 / r - 1.0) > e || std::fabs(L3 / r - 1.0) > e) return;
  tag = d > 0.0 ? 2 : -2;
}

// Tag of a matrix tagged t once multiplied by k, without looking at coefficients. Division uses it
// too, since k and 1/k share their sign and their special cases 1 and -1.
int QORMath3x3Matrix::ScaledTag(int t, double k) {
  if (k == 1.0) return t;
  if (k == -1.0) return t == 3 ? -1 : -t;
  if (k == 0.0 || std::isnan(k)) return 0;
  if (t == 0) return 0;
  // The determinant is multiplied by k cubed, so its sign flips when k is negative. For t = -1 and
  // k = -3 the signs agree and the result is 2: the determinant is -27 * -1 = 27.
  const bool sameSign = (k > 0.0) == (t > 0);
  return sameSign ? 2 : -2;
}

QORMath3x3Matrix QORMath3x3Matrix::Transpose() const {
  QORMath3x3Matrix t(Raw{}, a11, a21, a31, a12, a22, a32, a13, a23, a33, 0);
  // Classifying afresh means that the transpose of a matrix tagged 3 comes back tagged 1.
  t.Classify();
  return t;
}

void QORMath3x3Matrix::Transpose(QORMath3x3Matrix& out) const { out = Transpose(); }

// Writes the inverse to out and returns true, or returns false with out untouched when the
// determinant is too small. out may be this same matrix, because each branch computes its result
// before storing it.
bool QORMath3x3Matrix::Inverse(QORMath3x3Matrix& out) const {
  if (tag == 1 || tag == -1 || tag == 3) {
    out = Transpose();
    return true;
  }
  const double d = Determinant();
  // The limit applies to the determinant itself, not relative to the coefficients, so an
  // invertible matrix with very small coefficients is refused as well.
  if (qor::prim::SquareEpsilonRel() >= d * d) return false;
  if (tag == 2 || tag == -2) {
    // For M = k Q with Q an isometry, the inverse is tM / (k * k), and |1/d| to the power 2/3 is 1
    // / (k * k). With k = 2, d is 8 and the factor is 1/4.
    out = std::pow(std::fabs(1.0 / d), 0.6666666666666666) * Transpose();
    return true;
  }
  // General case: the transposed cofactors divided by the determinant. SetCoef takes them by
  // value, so they are computed before a coefficient is overwritten.
  out.SetCoef((a22 * a33 - a23 * a32) / d, (a13 * a32 - a12 * a33) / d, (a12 * a23 - a13 * a22) / d,
              (a23 * a31 - a21 * a33) / d, (a11 * a33 - a13 * a31) / d, (a13 * a21 - a11 * a23) / d,
              (a21 * a32 - a22 * a31) / d, (a12 * a31 - a11 * a32) / d, (a11 * a22 - a12 * a21) / d);
  return true;
}

// Same inverse for callers who treat a singular matrix as an error: the failure goes to
// RaiseMathInput instead of a return value.
QORMath3x3Matrix QORMath3x3Matrix::Inverse() const {
  QORMath3x3Matrix out;
  if (!Inverse(out)) qor::prim::RaiseMathInput(0x20001, kMatrixSource, 1503);
  return out;
}

void QORMath3x3Matrix::GetCoef(double& c11, double& c12, double& c13, double& c21, double& c22, double& c23,
                               double& c31, double& c32, double& c33) const {
  c11 = a11, c12 = a12, c13 = a13, c21 = a21, c22 = a22, c23 = a23, c31 = a31, c32 = a32, c33 = a33;
}

// Arguments run row by row: c12 is row 1, column 2.
void QORMath3x3Matrix::SetCoef(double c11, double c12, double c13, double c21, double c22, double c23, double c31,
                               double c32, double c33) {
  a11 = c11, a12 = c12, a13 = c13, a21 = c21, a22 = c22, a23 = c23, a31 = c31, a32 = c32, a33 = c33;
  Classify();
}

void QORMath3x3Matrix::SetFirstColumn(const QORMathVector& v) {
  a11 = v.GetX(), a21 = v.GetY(), a31 = v.GetZ();
  Classify();
}

void QORMath3x3Matrix::SetSecondColumn(const QORMathVector& v) {
  a12 = v.GetX(), a22 = v.GetY(), a32 = v.GetZ();
  Classify();
}

void QORMath3x3Matrix::SetThirdColumn(const QORMathVector& v) {
  a13 = v.GetX(), a23 = v.GetY(), a33 = v.GetZ();
  Classify();
}

// Replaces the three columns with a single classification, where three separate column setters
// would classify three times, twice on a mix of old and new columns.
void QORMath3x3Matrix::SetMatrix(const QORMathVector& c1, const QORMathVector& c2, const QORMathVector& c3) {
  a11 = c1.GetX(), a21 = c1.GetY(), a31 = c1.GetZ();
  a12 = c2.GetX(), a22 = c2.GetY(), a32 = c2.GetZ();
  a13 = c3.GetX(), a23 = c3.GetY(), a33 = c3.GetZ();
  Classify();
}

// ---- operators

QORMath3x3Matrix operator*(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B) {
  if (A.tag == 3) return B;
  if (B.tag == 3) return A;
  QORMath3x3Matrix C(QORMath3x3Matrix::Raw{}, A.a11 * B.a11 + A.a12 * B.a21 + A.a13 * B.a31,
                     A.a11 * B.a12 + A.a12 * B.a22 + A.a13 * B.a32, A.a11 * B.a13 + A.a12 * B.a23 + A.a13 * B.a33,
                     A.a21 * B.a11 + A.a22 * B.a21 + A.a23 * B.a31, A.a21 * B.a12 + A.a22 * B.a22 + A.a23 * B.a32,
                     A.a21 * B.a13 + A.a22 * B.a23 + A.a23 * B.a33, A.a31 * B.a11 + A.a32 * B.a21 + A.a33 * B.a31,
                     A.a31 * B.a12 + A.a32 * B.a22 + A.a33 * B.a32, A.a31 * B.a13 + A.a32 * B.a23 + A.a33 * B.a33,
                     0);
  // Tag 3 has already returned, so p is 0, 1, -1, 2, -2, 4 or -4. Its sign is the sign of the
  // product's determinant, and a magnitude of 2 or 4 means that at least one factor is a scaled
  // isometry.
  const int p = A.tag * B.tag;
  if (p == 2 || p == 4 || p == -2 || p == -4) {
    const int sign = p > 0 ? 1 : -1;
    if (C.Cofactor() == static_cast<double>(sign)) {
      C.tag = sign;
      return C;
    }
    const double e = qor::prim::EpsgRel();
    const double s1 = C.GetFirstColumn().SquareNorm(), s2 = C.GetSecondColumn().SquareNorm(),
                 s3 = C.GetThirdColumn().SquareNorm();
    // Two scalings can cancel: 2 R1 times 0.5 R2 gives p = 4 but is a plain rotation, so unit
    // columns bring the tag down to 1. Orthogonality needs no test, as both factors have it.
    const bool unit = std::fabs(s1 - 1.0) < e && std::fabs(s2 - 1.0) < e && std::fabs(s3 - 1.0) < e;
    C.tag = unit ? sign : 2 * sign;
    return C;
  }
  // With p = 0 the factors tell nothing about the result, which may still be an isometry, as when
  // a matrix meets its own inverse.
  C.Classify();
  if (p == 0 || C.tag == 1 || C.tag == -1) return C;
  // Two isometries whose product no longer looks like one.
  QORMath3x3Matrix scratch;
  // Only status 1, the small iterative correction, is accepted. A Gram-Schmidt result could lie
  // far from the true product, so it is dropped.
  if (C.MakeIsometry(scratch) == 1) return scratch;
  // C keeps its computed coefficients and inherits the tag its factors imply.
  C.tag = p;
  return C;
}

QORMath3x3Matrix operator*(const QORMath3x3Matrix& A, double k) {
  return QORMath3x3Matrix(QORMath3x3Matrix::Raw{}, A.a11 * k, A.a12 * k, A.a13 * k, A.a21 * k, A.a22 * k,
                          A.a23 * k, A.a31 * k, A.a32 * k, A.a33 * k, QORMath3x3Matrix::ScaledTag(A.tag, k));
}

QORMath3x3Matrix operator*(double k, const QORMath3x3Matrix& A) {
  return QORMath3x3Matrix(QORMath3x3Matrix::Raw{}, k * A.a11, k * A.a12, k * A.a13, k * A.a21, k * A.a22,
                          k * A.a23, k * A.a31, k * A.a32, k * A.a33, QORMath3x3Matrix::ScaledTag(A.tag, k));
}

QORMath3x3Matrix operator/(const QORMath3x3Matrix& A, double k) {
  return QORMath3x3Matrix(QORMath3x3Matrix::Raw{}, A.a11 / k, A.a12 / k, A.a13 / k, A.a21 / k, A.a22 / k,
                          A.a23 / k, A.a31 / k, A.a32 / k, A.a33 / k, QORMath3x3Matrix::ScaledTag(A.tag, k));
}

QORMath3x3Matrix operator+(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B) {
  // The operand tags say nothing about a sum, so this goes through the constructor that
  // classifies.
  return QORMath3x3Matrix(A.a11 + B.a11, A.a12 + B.a12, A.a13 + B.a13, A.a21 + B.a21, A.a22 + B.a22,
                          A.a23 + B.a23, A.a31 + B.a31, A.a32 + B.a32, A.a33 + B.a33);
}

QORMath3x3Matrix operator-(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B) {
  return QORMath3x3Matrix(A.a11 - B.a11, A.a12 - B.a12, A.a13 - B.a13, A.a21 - B.a21, A.a22 - B.a22,
                          A.a23 - B.a23, A.a31 - B.a31, A.a32 - B.a32, A.a33 - B.a33);
}

QORMathVector operator*(const QORMath3x3Matrix& A, const QORMathVector& v) {
  if (A.tag == 3) return v;
  const double x = v.GetX(), y = v.GetY(), z = v.GetZ();
  return QORMathVector(A.a11 * x + A.a12 * y + A.a13 * z, A.a21 * x + A.a22 * y + A.a23 * z,
                       A.a31 * x + A.a32 * y + A.a33 * z);
}

QORMath3x3Matrix operator%(const QORMathVector& u, const QORMathVector& v) { return QORMath3x3Matrix(u, v); }

// ---- nearest isometry

int QORMath3x3Matrix::MakeIsometry(QORMath3x3Matrix& out) {
  // Finds an isometry near this matrix. Returns 1 when the iteration converged, 2 for
  // Gram-Schmidt, 3 for Gram-Schmidt with a degenerate column, and 0 if the result still does not
  // classify as an isometry. It also alters this matrix: coefficients below 1e-38 or above 1e38 in
  // size become zero.
  double* c[9] = {&a11, &a12, &a13, &a21, &a22, &a23, &a31, &a32, &a33};
  for (double* v : c)
    if (std::fabs(*v) < 1e-38 || std::fabs(*v) > 1e38) *v = 0.0;

  const double eps = qor::prim::EpsgRel();
  const QORMath3x3Matrix I;
  // Measures how far M is from an isometry by the largest coefficient of tM * M - I. E is handed
  // back because the correction step needs it.
  auto deviation = [&I](const QORMath3x3Matrix& M, QORMath3x3Matrix& E) {
    E = M.Transpose() * M - I;
    return E.InfiniteNorm();
  };

  QORMath3x3Matrix E;
  double e = deviation(*this, E);
  if (e < 0.1) {
    QORMath3x3Matrix X = *this;
    for (int step = 0; e >= eps && step < 4; ++step) {
      X = X - (0.5 * X) * E;
      const double previous = e;
      e = deviation(X, E);
      // Stops once rounding prevents progress; written as a negation so that a NaN deviation stops
      // it too.
      if (!(e < previous)) break;
    }
    if (e < eps) {
      X.tag = X.Cofactor() > 0.0 ? 1 : -1;
      out = X;
      return 1;
    }
  }

  // Gram-Schmidt on the columns.
  const double e2 = qor::prim::SquareEpsilonRel();
  // This path restarts from the original columns, not from the iterate that failed to converge.
  int status = 2;
  const QORMathVector k1 = GetFirstColumn(), k2 = GetSecondColumn(), k3 = GetThirdColumn();
  QORMathVector u1 = k1;
  if (u1.SquareNorm() < e2) {
    // A null first column gives no direction, so the X axis takes its place and the status records
    // it.
    u1 = QORMathVector(1.0, 0.0, 0.0);
    status = 3;
  } else {
    u1.Normalize();
  }
  // Takes away the part of k2 along u1. Almost nothing left means that k2 is null or parallel to
  // u1.
  QORMathVector u2 = k2 - (k2 * u1) * u1;
  if (u2.SquareNorm() < e2) {
    // Both choices are perpendicular to u1. The second applies when y is 0, and then x or z is
    // non-zero because u1 has unit length, so the vector cannot be null.
    u2 = std::fabs(u1.GetY()) > 0.0 ? QORMathVector(u1.GetY(), -u1.GetX(), 0.0)
                                    : QORMathVector(u1.GetZ(), 0.0, -u1.GetX());
    u2.Normalize();
    if (u2 * k2 < 0.0) u2 = -u2;
    status = 3;
  } else {
    u2.Normalize();
  }
  QORMathVector u3 = u1 ^ u2;
  // The sign of g tells on which side of the u1, u2 plane the third column lies. Flipping u3 to
  // match keeps the handedness of the input, so a reflection stays one.
  const double g = u3 * k3;
  u3.Normalize();
  if (std::fabs(g) < eps) status = 3;
  if (g < 0.0) u3 = -u3;
  out.SetMatrix(u1, u2, u3);
  return (out.tag == 1 || out.tag == -1) ? status : 0;
}

// ---- eigen decomposition

namespace {

double RowSquare(const double r[3]) { return r[0] * r[0] + r[1] * r[1] + r[2] * r[2]; }

QORMathVector Cross(const double a[3], const double b[3]) {
  return QORMathVector(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

// A vector normal to u (not null): the first of two fixed choices unless u
// lies too close to its axis.
QORMathVector NormalTo(const QORMathVector& u, double large) {
  // For u = (0, 1, 0) the first choice would be null, and the second gives (0, 0, -1). The result
  // is not normalized.
  return u.GetX() * u.GetX() + u.GetZ() * u.GetZ() > large * large ? QORMathVector(u.GetZ(), 0.0, -u.GetX())
                                                                   : QORMathVector(0.0, u.GetZ(), -u.GetY());
}

// Three values of which some vectors came out null: the rows of S - l I gave
// no cross product, the eigenspace of l is numerically wider than a line (the
// values nearly coincide) and any unit vector normal to the others in it
// will do. One null vector becomes the cross product of the other two; two
// become a unit normal to the third and their cross product; three the
// canonical frame.
void CompleteNullVectors(QORMathVector v[3], double large, double squareEpsilon) {
  int nulls = 0, kept = -1;
  // The test against zero is exact: EigenFromValues stores a default vector when it finds no
  // usable cross product. kept ends as the first non-null index.
  for (int i = 0; i < 3; ++i)
    if (v[i].SquareNorm() == 0.0)
      ++nulls;
    else if (kept < 0)
      kept = i;
  if (nulls == 0) return;
  if (nulls == 3) {
    v[0] = QORMathI, v[1] = QORMathJ, v[2] = QORMathK;
    return;
  }
  QORMathVector w = NormalTo(v[kept], large);
  w.Normalize();
  if (nulls == 1) {
    const int k = v[0].SquareNorm() == 0.0 ? 0 : v[1].SquareNorm() == 0.0 ? 1 : 2;
    // Taking the other two in cyclic order makes the completed frame right-handed.
    const QORMathVector c = v[(k + 1) % 3] ^ v[(k + 2) % 3];
    // The other two parallel: a normal to them.
    v[k] = c.SquareNorm() < squareEpsilon ? w : c;
    v[k].Normalize();
    return;
  }
  QORMathVector t = v[kept] ^ w;
  t.Normalize();
  for (int i = 0, filled = 0; i < 3; ++i)
    if (i != kept) v[i] = filled++ == 0 ? w : t;
}

}  // namespace

// Finds eigenvectors of S for the given values, which must be on the scale of S and have equal
// ones side by side. Vectors are left unnormalized and may be null. It may overwrite values it
// judges equal, and sets ended when S is a multiple of the identity.
void QORMath3x3Matrix::EigenFromValues(int count, double values[3], QORMathVector vectors[3], const double S[3][3],
                                       bool& ended) const {
  const double e = qor::prim::EpsgRel();
  const double e2 = qor::prim::SquareEpsilonRel();
  const double ee = qor::prim::EpsilonRel();
  const double large = qor::prim::LargeEpsgRel();
  ended = false;
  for (int k = 0; k < count;) {
    double B[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) B[i][j] = S[i][j] - (i == j ? values[k] : 0.0);
    bool present[3];
    int nPresent = 0;
    for (int i = 0; i < 3; ++i) {
      present[i] = RowSquare(B[i]) > e * e;
      nPresent += present[i] ? 1 : 0;
    }
    const bool last = k == count - 1;
    // Treats values k and k + 1 as one double value, either because they nearly coincide or
    // because fewer than two rows remain, which leaves at least a plane of eigenvectors.
    if (!last && (std::fabs(values[k + 1] - values[k]) < (std::fabs(values[k]) + 1.0) * e || nPresent < 2)) {
      values[k + 1] = values[k];
      if (nPresent == 0) {
        values[1] = values[2] = values[0];
        vectors[0] = QORMathI, vectors[1] = QORMathJ, vectors[2] = QORMathK;
        ended = true;
        return;
      }
      // The remaining rows are nearly parallel, so the longest gives the most accurate normal to
      // the eigenplane.
      int big = 0;
      for (int i = 1; i < 3; ++i)
        if (RowSquare(B[i]) > RowSquare(B[big])) big = i;
      const QORMathVector u(B[big][0], B[big][1], B[big][2]);
      const QORMathVector w = NormalTo(u, large);
      // Two perpendicular vectors spanning the plane. With zeros on the diagonal and ones
      // elsewhere, l = -1 leaves rows (1, 1, 1), giving w = (1, 0, -1) and u ^ w = (-1, 2, -1).
      vectors[k] = w;
      vectors[k + 1] = u ^ w;
      k += 2;
      continue;
    }
    static const int kPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    bool found = false;
    QORMathVector best;
    double bestSquare = 0.0;
    for (const auto& pr : kPairs) {
      if (!present[pr[0]] || !present[pr[1]]) continue;
      // An eigenvector is orthogonal to the rows of S - l I, so the cross product of two
      // independent rows points along it.
      const QORMathVector c = Cross(B[pr[0]], B[pr[1]]);
      const double sq = c.SquareNorm();
      if (!(sq > e2)) continue;
      // A later pair must win by a clear margin; otherwise rounding could switch between
      // near-equal candidates and change the vector's sign.
      if (!found || sq - bestSquare > 10.0 * ee) {
        best = c, bestSquare = sq, found = true;
      }
    }
    vectors[k] = found ? best : QORMathVector();
    k += 1;
  }
}

// Real eigenvalues and unit eigenvectors. count is how many values were found, and independent[j]
// drops to 0 for a null vector or one parallel to an earlier one. Simple shapes return early; the
// rest pass through EigenFromValues on the scaled matrix.
void QORMath3x3Matrix::EigenVectors(int& count, double values[3], unsigned char independent[3],
                                    QORMathVector vectors[3], unsigned char& done) const {
  const double e = qor::prim::EpsgRel();
  const double ee = qor::prim::EpsilonRel();
  const double e2 = qor::prim::SquareEpsilonRel();
  independent[0] = independent[1] = independent[2] = 1;
  done = 1;

  const double m = InfiniteNorm();
  if (m == 0.0) {
    count = 3;
    values[0] = values[1] = values[2] = 0.0;
    vectors[0] = QORMathI, vectors[1] = QORMathJ, vectors[2] = QORMathK;
    return;
  }

  const double A[3][3] = {{a11, a12, a13}, {a21, a22, a23}, {a31, a32, a33}};
  double S[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Scaling brings the largest coefficient to 1 in size, so fixed tolerances suit matrices of
      // any magnitude. What is negligible beside it becomes an exact zero, which the diagonal test
      // relies on.
      S[i][j] = A[i][j] / m;
      if (std::fabs(S[i][j]) <= ee) S[i][j] = 0.0;
    }

  if (S[0][1] == 0.0 && S[0][2] == 0.0 && S[1][0] == 0.0 && S[1][2] == 0.0 && S[2][0] == 0.0 && S[2][1] == 0.0) {
    // Values are read from A rather than S, so they suffer no scaling error. For a diagonal of 3,
    // 1, 2 the order becomes 1, 2, 0, giving values 1, 2, 3 with vectors J, K, I.
    int order[3] = {0, 1, 2};
    // Stable: ties keep their order.
    for (int i = 1; i < 3; ++i)
      for (int j = i; j > 0 && A[order[j]][order[j]] < A[order[j - 1]][order[j - 1]]; --j) {
        const int t = order[j];
        order[j] = order[j - 1], order[j - 1] = t;
      }
    const QORMathDirection* canon[3] = {&QORMathI, &QORMathJ, &QORMathK};
    count = 3;
    for (int i = 0; i < 3; ++i) {
      values[i] = A[order[i]][order[i]];
      vectors[i] = *canon[order[i]];
    }
    return;
  }

  const double T = Trace();
  // An isometry of negative determinant has the value -1 and a trace of 2 cos(angle) - 1. Trace -3
  // means three values of -1, trace 1 a plane reflection, and other traces one real value.
  // Dividing by m matches the scale of S.
  if (tag == -1) {
    if (std::fabs(T + 3.0) < e) {
      count = 3, values[0] = values[1] = values[2] = -1.0 / m;
    } else if (std::fabs(T - 1.0) < e) {
      count = 3, values[0] = -1.0 / m, values[1] = values[2] = 1.0 / m;
    } else {
      count = 1, values[0] = -1.0 / m;
    }
  } else if (tag == 1 || tag == 3) {
    // A rotation has trace 1 + 2 cos(angle): 3 is the identity, -1 a half turn with values -1, -1,
    // 1, and otherwise the axis is the one real eigenvector. The identity returns here with values
    // already on the final scale.
    if (std::fabs(T - 3.0) < e) {
      count = 3;
      values[0] = values[1] = values[2] = 1.0;
      vectors[0] = QORMathI, vectors[1] = QORMathJ, vectors[2] = QORMathK;
      return;
    }
    if (std::fabs(T + 1.0) < e) {
      count = 3, values[0] = values[1] = -1.0 / m, values[2] = 1.0 / m;
    } else {
      count = 1, values[0] = 1.0 / m;
      independent[1] = independent[2] = 0;
    }
  } else {
    // Coefficients of the characteristic polynomial -l^3 + trS l^2 - sigma2 l + detS. With a zero
    // diagonal and ones elsewhere they are 0, -3 and 2, and the roots are -1, -1 and 2.
    const double trS = S[1][1] + S[0][0] + S[2][2];
    const double sigma2 = (S[0][0] * S[1][1] - S[0][1] * S[1][0]) + (S[0][0] * S[2][2] - S[0][2] * S[2][0]) +
                          (S[1][1] * S[2][2] - S[1][2] * S[2][1]);
    const double detS = S[0][2] * S[1][0] * S[2][1] + S[0][0] * S[1][1] * S[2][2] + S[0][1] * S[1][2] * S[2][0] -
                        S[0][2] * S[1][1] * S[2][0] - S[0][0] * S[1][2] * S[2][1] - S[1][0] * S[0][1] * S[2][2];
    double roots[3] = {0.0, 0.0, 0.0};
    int n = 0;
    Solver(-1.0, trS, -sigma2, detS, n, roots);
    count = n;
    double biggest = 0.0;
    for (int i = 0; i < n; ++i) biggest = std::fabs(roots[i]) > biggest ? std::fabs(roots[i]) : biggest;
    // Roots that are pure rounding noise beside the largest one become exact zeros.
    if (biggest > 0.0)
      for (int i = 0; i < n; ++i)
        if (std::fabs(roots[i] / biggest) < ee) roots[i] = 0.0;
    // Ascending order puts near-equal roots next to each other, which the comparison of k with k +
    // 1 in EigenFromValues needs.
    if (n == 3) {
      for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && roots[j] < roots[j - 1]; --j) {
          const double t = roots[j];
          roots[j] = roots[j - 1], roots[j - 1] = t;
        }
    }
    for (int i = 0; i < n; ++i) values[i] = roots[i];
  }

  bool ended = false;
  EigenFromValues(count, values, vectors, S, ended);
  for (int i = 0; i < count; ++i) vectors[i].Normalize();

  if (count == 3 && !ended) {
    double largest = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) largest = std::fabs(S[i][j]) > largest ? std::fabs(S[i][j]) : largest;
    bool symmetric = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (!(std::fabs(S[i][j] - S[j][i]) < e * largest)) symmetric = i == j ? symmetric : false;
    // Only the size of this determinant is compared with e, so 1.0 is enough for isometries.
    const double detS = (tag == 1 || tag == -1 || tag == 3)
                            ? 1.0
                            : S[0][2] * S[1][0] * S[2][1] + S[0][0] * S[1][1] * S[2][2] +
                                  S[0][1] * S[1][2] * S[2][0] - S[0][2] * S[1][1] * S[2][0] -
                                  S[0][0] * S[1][2] * S[2][1] - S[1][0] * S[0][1] * S[2][2];
    static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pr : kPairs) {
      const int i = pr[0], j = pr[1];
      if (std::fabs(vectors[i] * vectors[j]) > 0.9 && std::fabs(values[i] - values[j]) < 0.001 && symmetric &&
          std::fabs(detS) > e) {
        // A symmetric matrix has orthogonal eigenvectors for distinct values, so two nearly
        // parallel vectors with close values mean one double value split by rounding. Averaging
        // makes them equal, and the second pass can then build a plane.
        const double mean = (values[i] + values[j]) * 0.5;
        values[i] = values[j] = mean;
        EigenFromValues(count, values, vectors, S, ended);
        break;
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    // The second pass leaves raw vectors, so they are normalized again. The values return to the
    // scale of the matrix here.
    vectors[i].Normalize();
    values[i] *= m;
    if (std::fabs(values[i]) < ee) values[i] = 0.0;
  }
  // Every vector the count includes is a unit vector, or flagged dependent.
  if (count == 3) CompleteNullVectors(vectors, qor::prim::LargeEpsgRel(), e2);
  for (int j = 0; j < count; ++j)
    if (vectors[j].SquareNorm() == 0.0) independent[j] = 0;
  // Of two parallel vectors the later one is flagged, so the first stays usable.
  for (int j = 1; j < count; ++j)
    for (int i = 0; i < j; ++i)
      if ((vectors[i] ^ vectors[j]).SquareNorm() < e2) independent[j] = 0;
}

void QORMath3x3Matrix::EigenVectors(int& count, double values[3], QORMathVector vectors[3]) const {
  unsigned char independent[3];
  unsigned char done = 0;
  EigenVectors(count, values, independent, vectors, done);
}
