// The 2x2 matrix. Thresholds come from the default tolerance at every call.
#include "QORMathematics/QORMath2x2Matrix.h"

#include <algorithm>
#include <cmath>

#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {

constexpr const char* kMatrix2DSource = "Mathematics\\YN000M2D.m\\src\\QORMath2x2Matrix";

// Tag of k.I.
int32_t ScalarTag(double k) {
  // -I gets the same tag as I, since its determinant in the plane is also 1: it is a half turn.
  if (k == 1.0 || k == -1.0) return 1;
  if (k == 0.0) return 0;
  return 2;
}

// Tag of k.A: -A keeps the determinant and the column norms of A in the plane.
int32_t ScaledTag(int32_t tag, double k) {
  if (k == 1.0 || k == -1.0) return tag;
  if (k == 0.0 || std::isnan(k) || tag == 0) return 0;
  // The determinant is multiplied by k * k, so the sign of the tag survives a negative k. The
  // result stays at 2 even where the columns come back to unit length, as in 0.5 * (2.I).
  return tag > 0 ? 2 : -2;
}

}  // namespace

// Derives _Tag from the coefficients: 1 or -1 for orthogonal columns of unit length, 2 or -2 for
// orthogonal columns of equal length, 0 for the rest; the sign is that of the determinant. Columns
// (3, 4) and (-4, 3) have norm 5 and d = 25, so r = 5, both ratios are 1 and the tag is 2.
void QORMath2x2Matrix::Classify() {
  _Tag = 0;
  const QORTolerance& tol = QORGetDefaultTolerance();
  const QORMathVector2D c1(_a11, _a21), c2(_a12, _a22);
  if (!c1.IsOrthogonal(c2)) return;
  const double L1 = c1.Norm(), L2 = c2.Norm();
  const double d = _a11 * _a22 - _a12 * _a21;
  // IsOrthogonal also answers 1 for negligible columns, so those are sorted out here. The test
  // also keeps r away from zero in the divisions below.
  if (d * d < tol.SquareEpsilonForRelativeTest()) return;
  const double es = tol.SqrtEpsilonForRelativeTest();
  if (std::fabs(L1 - 1.0) < es && std::fabs(L2 - 1.0) < es) {
    _Tag = d > 0 ? 1 : -1;
    return;
  }
  const double r = std::sqrt(std::fabs(d));
  const double eg = tol.EpsgForRelativeTest();
  if (std::fabs(L1 / r - 1.0) > eg || std::fabs(L2 / r - 1.0) > eg) return;
  _Tag = d > 0 ? 2 : -2;
}

// With flag 0 the vectors become the columns; another flag builds their outer product, so (1, 2)
// and (3, 4) give the rows (3, 4) and (6, 8).
QORMath2x2Matrix::QORMath2x2Matrix(const QORMathVector2D& u, const QORMathVector2D& v, short flag) {
  if (flag == 0) {
    _a11 = u.GetX(), _a21 = u.GetY(), _a12 = v.GetX(), _a22 = v.GetY();
  } else {
    _a11 = u.GetX() * v.GetX(), _a12 = u.GetX() * v.GetY();
    _a21 = u.GetY() * v.GetX(), _a22 = u.GetY() * v.GetY();
  }
  Classify();
}

// Mirror across the line through the origin along v, which need not have unit length: (2, 0) gives
// diag(1, -1). The tag follows from the form, so Classify is not run.
QORMath2x2Matrix::QORMath2x2Matrix(const QORMathVector2D& v) : _Tag(-1) {
  QORMathVector2D n = v;
  n.Normalize();
  const double nx = n.GetX(), ny = n.GetY();
  _a11 = 1.0 - 2.0 * ny * ny;
  _a12 = _a21 = 2.0 * nx * ny;
  _a22 = 1.0 - 2.0 * nx * nx;
}

QORMath2x2Matrix::QORMath2x2Matrix(double a, double b)
    : _a11(a), _a12(0.0), _a21(0.0), _a22(b), _Tag(a == b ? ScalarTag(a) : 0) {}

QORMath2x2Matrix::QORMath2x2Matrix(double a11, double a12, double a21, double a22)
    : _a11(a11), _a12(a12), _a21(a21), _a22(a22), _Tag(0) {
  Classify();
}

// The default constructor runs first and supplies the identity with its tag. The rotation branch,
// with k in radians, replaces the coefficients and keeps that tag.
QORMath2x2Matrix::QORMath2x2Matrix(double k, QORMathTransfoType t) : QORMath2x2Matrix() {
  if (t == QORMathScaling) {
    _a11 = _a22 = k;
    _Tag = ScalarTag(k);
  } else if (t == QORMathRotation) {
    const double c = std::cos(k), s = std::sin(k);
    _a11 = c, _a12 = -s, _a21 = s, _a22 = c;
  }
  // Any other type keeps the identity rather than leaving the matrix unset.
}

QORMath2x2Matrix operator*(const QORMath2x2Matrix& A, const QORMath2x2Matrix& B) {
  // Tags multiply as the signs of determinants do, and 0 absorbs the other factor. A mirror (-1)
  // times a scaled rotation (2) gives -2; two scaled factors give 4 or -4, folded back to 2 or -2.
  int32_t p = A._Tag * B._Tag;
  if (p == 4) p = 2;
  if (p == -4) p = -2;
  return QORMath2x2Matrix(QORMath2x2Matrix::Raw{}, A._a11 * B._a11 + A._a12 * B._a21, A._a11 * B._a12 + A._a12 * B._a22,
                          A._a21 * B._a11 + A._a22 * B._a21, A._a21 * B._a12 + A._a22 * B._a22, p);
}

QORMath2x2Matrix operator*(double k, const QORMath2x2Matrix& A) {
  return QORMath2x2Matrix(QORMath2x2Matrix::Raw{}, k * A._a11, k * A._a12, k * A._a21, k * A._a22,
                          ScaledTag(A._Tag, k));
}

QORMath2x2Matrix operator*(const QORMath2x2Matrix& A, double k) {
  return QORMath2x2Matrix(QORMath2x2Matrix::Raw{}, A._a11 * k, A._a12 * k, A._a21 * k, A._a22 * k,
                          ScaledTag(A._Tag, k));
}

QORMath2x2Matrix operator/(const QORMath2x2Matrix& A, double k) {
  // The divisor can go to ScaledTag as it is: 1 and -1 keep the tag, and a zero divisor drops it
  // to 0.
  return QORMath2x2Matrix(QORMath2x2Matrix::Raw{}, A._a11 / k, A._a12 / k, A._a21 / k, A._a22 / k,
                          ScaledTag(A._Tag, k));
}

QORMathVector2D operator*(const QORMath2x2Matrix& A, const QORMathVector2D& v) {
  const double x = v.GetX(), y = v.GetY();
  return QORMathVector2D(A._a11 * x + A._a12 * y, A._a21 * x + A._a22 * y);
}

QORMath2x2Matrix operator+(const QORMath2x2Matrix& A, const QORMath2x2Matrix& B) {
  return QORMath2x2Matrix(A._a11 + B._a11, A._a12 + B._a12, A._a21 + B._a21, A._a22 + B._a22);
}

QORMath2x2Matrix operator-(const QORMath2x2Matrix& A, const QORMath2x2Matrix& B) {
  return QORMath2x2Matrix(A._a11 - B._a11, A._a12 - B._a12, A._a21 - B._a21, A._a22 - B._a22);
}

QORMath2x2Matrix operator%(const QORMathVector2D& u, const QORMathVector2D& v) { return QORMath2x2Matrix(u, v, 1); }

double QORMath2x2Matrix::Determinant() const {
  // With tag 1 or -1 the result is exact, free of rounding, but it rests on the tag alone. A tag
  // that does not fit the coefficients would also spoil Inverse, which divides by this value.
  if (_Tag == -1) return -1.0;
  if (_Tag == 1) return 1.0;
  return _a11 * _a22 - _a21 * _a12;
}

double QORMath2x2Matrix::InfiniteNorm() const {
  // This is the largest absolute coefficient, not the largest row sum: rows (1, -3) and (2, 0)
  // give 3.
  return std::max(std::max(std::fabs(_a11), std::fabs(_a12)), std::max(std::fabs(_a21), std::fabs(_a22)));
}

QORMath2x2Matrix QORMath2x2Matrix::Transpose() const { return QORMath2x2Matrix(_a11, _a21, _a12, _a22); }

unsigned char QORMath2x2Matrix::Inverse(QORMath2x2Matrix& out) const {
  const double d = Determinant();
  // A determinant too close to zero returns 0 and leaves out as it was. On success the new matrix
  // is complete before it is assigned, so out may be this matrix.
  if (QORGetDefaultTolerance().SquareEpsilonForRelativeTest() >= d * d) return 0;
  const double k = 1.0 / d;
  out = QORMath2x2Matrix(k * _a22, k * -_a12, k * -_a21, k * _a11);
  return 1;
}

QORMath2x2Matrix QORMath2x2Matrix::Inverse() const {
  QORMath2x2Matrix out;
  if (!Inverse(out)) qor::prim::RaiseMathInput(0x20001, kMatrix2DSource, 450);
  return out;
}

void QORMath2x2Matrix::SetCoef(double a11, double a12, double a21, double a22) {
  _a11 = a11, _a12 = a12, _a21 = a21, _a22 = a22;
  Classify();
}

void QORMath2x2Matrix::SetFirstColumn(const QORMathVector2D& c) {
  _a11 = c.GetX(), _a21 = c.GetY();
  // The tag depends on both columns, so replacing one calls for a new classification.
  Classify();
}

void QORMath2x2Matrix::SetSecondColumn(const QORMathVector2D& c) {
  _a12 = c.GetX(), _a22 = c.GetY();
  Classify();
}

void QORMath2x2Matrix::SetMatrix(const QORMathVector2D& c1, const QORMathVector2D& c2) {
  _a11 = c1.GetX(), _a21 = c1.GetY(), _a12 = c2.GetX(), _a22 = c2.GetY();
  Classify();
}

// Rotation, mirror and general are taken on the caller's word, without a look at the coefficients.
// Scaling keeps a tag that is already set and otherwise measures the columns against tol: diag(3,
// 3) with tag 0 has norms far from 1 and d = 9, so it gets 2.
void QORMath2x2Matrix::SetType(QORMathTransfoType t, double tol) {
  switch (t) {
    case QORMathRotation: _Tag = 1; return;
    case QORMathMirror: _Tag = -1; return;
    case QORMathGeneral: _Tag = 0; return;
    case QORMathScaling: break;
    default: return;
  }
  if (_Tag != 0) return;
  const double d = _a11 * _a22 - _a12 * _a21;
  const double s = std::sqrt(tol);
  if (std::fabs(_a11 * _a12 + _a21 * _a22) < tol && std::fabs(std::sqrt(_a11 * _a11 + _a21 * _a21) - 1.0) < s &&
      std::fabs(std::sqrt(_a12 * _a12 + _a22 * _a22) - 1.0) < s) {
    _Tag = d > 0 ? 1 : -1;
  } else {
    _Tag = d > 0 ? 2 : -2;
  }
}

// Real eigenvalues are returned in rising order with unit eigenvectors, and count says how many
// entries are filled; it stays 0 when the roots are complex. A negative eps selects the
// tolerance's own threshold.
void QORMath2x2Matrix::EigenVectors(int& count, double* values, unsigned char* independent, QORMathVector2D* vectors,
                                    unsigned char& diagonalised, const QORTolerance& tol, double eps) const {
  if (!values || !independent || !vectors) qor::prim::RaiseNull(kMatrix2DSource, __LINE__);
  const double e = eps < 0 ? tol.EpsgForRelativeTest() : eps;
  count = 0;
  independent[0] = independent[1] = 0;
  vectors[0] = vectors[1] = QORMathVector2D();
  diagonalised = 0;

  const double m = InfiniteNorm();
  // Handled apart because the scaling below divides by m. The flags keep the zeros set above.
  if (m == 0.0) {
    count = 2;
    values[0] = values[1] = 0.0;
    vectors[0] = QORMathVector2D(QORMathI2D.GetX(), QORMathI2D.GetY());
    vectors[1] = QORMathVector2D(QORMathJ2D.GetX(), QORMathJ2D.GetY());
    return;
  }
  const double en = tol.EpsilonForRelativeTest();
  auto cut = [en](double b) { return std::fabs(b) <= en ? 0.0 : b; };
  // Division by m brings the coefficients into -1..1, where a fixed threshold can clear rounding
  // noise. The eigenvalues found from them have to be multiplied by m again.
  const double b11 = cut(_a11 / m), b12 = cut(_a12 / m), b21 = cut(_a21 / m), b22 = cut(_a22 / m);

  if (b12 == 0.0 && b21 == 0.0) {
    count = 2;
    independent[0] = independent[1] = 1;
    diagonalised = 1;
    // Sorting the values means swapping the axes with them: diag(5, 2) gives 2 with J and 5 with
    // I.
    const bool swap = _a11 > _a22;
    values[0] = swap ? _a22 : _a11;
    values[1] = swap ? _a11 : _a22;
    const QORMathVector2D i(QORMathI2D.GetX(), QORMathI2D.GetY()), j(QORMathJ2D.GetX(), QORMathJ2D.GetY());
    vectors[0] = swap ? j : i;
    vectors[1] = swap ? i : j;
    return;
  }
  if (_Tag == 1 || _Tag == -1) return;

  const double sum = b11 + b22;
  // Discriminant of l * l - sum * l + determinant. Rows (2, 1) and (1, 2) scale by m = 2 to (1,
  // 0.5) and (0.5, 1): sum 2, delta 1, roots 0.5 and 1.5, hence eigenvalues 1 and 3.
  const double delta = sum * sum - 4.0 * (b11 * b22 - b21 * b12);
  if (delta < 0) return;
  double l1, l2;
  if (delta == 0) {
    l1 = l2 = sum / 2;
  } else {
    const double s = std::sqrt(delta);
    l1 = (sum - s) / 2, l2 = (sum + s) / 2;
  }
  values[0] = l1, values[1] = l2;
  count = 2;

  auto eigen = [&](double l) {
    // This vector solves the first row of (B - l.I)v = 0. When that row is almost zero it says
    // nothing, and the second row is used instead.
    QORMathVector2D v(-b12, b11 - l);
    if (v.Norm() < e) v = QORMathVector2D(b22 - l, -b21);
    return v;
  };
  QORMathVector2D v = eigen(l1);
  if (std::fabs(l1 - l2) >= e) {
    QORMathVector2D w = eigen(l2);
    if (std::fabs(w.GetY() * v.GetX() - w.GetX() * v.GetY()) >= e * e) {
      values[0] = l1 * m, values[1] = l2 * m;
      independent[0] = independent[1] = 1;
      diagonalised = 1;
      v.Normalize();
      w.Normalize();
      vectors[0] = v, vectors[1] = w;
      return;
    }
  }
  // Reached when the roots or their directions are too close to tell apart. The shear with rows
  // (1, 1) and (0, 1) ends here with eigenvalue 1 and vector (-1, 0); with count 1, only the first
  // entries are to be read.
  count = 1;
  values[0] = l1 * m;
  independent[0] = 1;
  v.Normalize();
  vectors[0] = v;
}
