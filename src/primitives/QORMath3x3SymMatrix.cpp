// Symmetric 3x3 matrix and its Jacobi eigen decomposition.
#include "QORMathematics/QORMath3x3SymMatrix.h"

#include <cmath>

#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {
// Stores a symmetric matrix as its six lower-triangle coefficients and keeps a full 3x3 matrix in
// step with them. The packed order is c11, c21, c22, c31, c32, c33. Changes go to the packed array
// and then through Rebuild, which mirrors them into the full matrix and reclassifies it;
// assignment copies both instead. The eigen decomposition reads the packed values and applies
// Jacobi rotations to local copies, leaving the object unchanged.
constexpr const char* kSymSource = "Mathematics\\YN000MAT.m\\src\\QORMath3x3SymMatrix";
}

QORMath3x3SymMatrix::QORMath3x3SymMatrix() : _Packed{1.0, 0.0, 1.0, 0.0, 0.0, 1.0} { Rebuild(); }

QORMath3x3SymMatrix::QORMath3x3SymMatrix(const QORMath3x3SymMatrix& other) {
  for (int k = 0; k < 6; ++k) _Packed[k] = other._Packed[k];
  Rebuild();
}

QORMath3x3SymMatrix::QORMath3x3SymMatrix(double c11, double c21, double c22, double c31, double c32, double c33)
    : _Packed{c11, c21, c22, c31, c32, c33} {
  Rebuild();
}

// Expects six values in packed order; a null pointer is reported through RaiseNull before the copy
// loop.
QORMath3x3SymMatrix::QORMath3x3SymMatrix(const double packed[6]) {
  if (!packed) qor::prim::RaiseNull(kSymSource, __LINE__);
  for (int k = 0; k < 6; ++k) _Packed[k] = packed[k];
  Rebuild();
}

QORMath3x3SymMatrix& QORMath3x3SymMatrix::operator=(const QORMath3x3SymMatrix& other) {
  // The other object's full matrix already matches its packed values, so both are copied without a
  // Rebuild.
  _Full = other._Full;
  for (int k = 0; k < 6; ++k) _Packed[k] = other._Packed[k];
  return *this;
}

QORMath3x3SymMatrix::~QORMath3x3SymMatrix() = default;

// Must follow each write to _Packed, or _Full would keep the old coefficients.
void QORMath3x3SymMatrix::Rebuild() {
  const double* p = _Packed;
  _Full.SetCoef(p[0], p[1], p[3], p[1], p[2], p[4], p[3], p[4], p[5]);
}

// Indices run from 0 to 2 and may come in either order. When one is out of range the method
// returns E_FAIL and leaves value as it was.
HRESULT QORMath3x3SymMatrix::GetCoef(int i, int j, double& value) const {
  if (i < 0 || i > 2 || j < 0 || j > 2) return E_FAIL;
  const int r = i > j ? i : j, c = i > j ? j : i;
  // Row r of the lower triangle starts at r * (r + 1) / 2. For (0, 2), r is 2 and c is 0, giving
  // index 3, which is c31.
  value = _Packed[r * (r + 1) / 2 + c];
  return S_OK;
}

HRESULT QORMath3x3SymMatrix::SetCoef(int i, int j, double value) {
  if (i < 0 || i > 2 || j < 0 || j > 2) return E_FAIL;
  const int r = i > j ? i : j, c = i > j ? j : i;
  // One packed slot stands for both (i, j) and (j, i), so symmetry cannot be broken here.
  _Packed[r * (r + 1) / 2 + c] = value;
  Rebuild();
  return S_OK;
}

HRESULT QORMath3x3SymMatrix::GetSymCoef(int k, double& value) const {
  if (k < 0 || k > 5) return E_FAIL;
  value = _Packed[k];
  return S_OK;
}

// k is a packed index from 0 to 5, not a row or column.
HRESULT QORMath3x3SymMatrix::SetSymCoef(int k, double value) {
  if (k < 0 || k > 5) return E_FAIL;
  _Packed[k] = value;
  Rebuild();
  return S_OK;
}

void QORMath3x3SymMatrix::GetSymCoef(double* packed) const {
  if (!packed) qor::prim::RaiseNull(kSymSource, __LINE__);
  for (int k = 0; k < 6; ++k) packed[k] = _Packed[k];
}

void QORMath3x3SymMatrix::SetSymCoef(const double* packed) {
  if (!packed) qor::prim::RaiseNull(kSymSource, __LINE__);
  for (int k = 0; k < 6; ++k) _Packed[k] = packed[k];
  Rebuild();
}

// Fills nine values row by row, with the off-diagonal ones appearing twice.
void QORMath3x3SymMatrix::GetCoef(double* nine) const {
  if (!nine) qor::prim::RaiseNull(kSymSource, __LINE__);
  _Full.GetCoef(nine[0], nine[1], nine[2], nine[3], nine[4], nine[5], nine[6], nine[7], nine[8]);
}

// The three unnamed arguments are the upper triangle and are ignored: if the input is not
// symmetric, the lower triangle decides.
void QORMath3x3SymMatrix::SetCoef(double c11, double, double, double c21, double c22, double, double c31,
                                  double c32, double c33) {
  _Packed[0] = c11, _Packed[1] = c21, _Packed[2] = c22, _Packed[3] = c31, _Packed[4] = c32, _Packed[5] = c33;
  Rebuild();
}

void QORMath3x3SymMatrix::SetMatrix(const QORMathVector& c1, const QORMathVector& c2, const QORMathVector& c3) {
  _Packed[0] = c1.GetX(), _Packed[1] = c1.GetY(), _Packed[3] = c1.GetZ();
  _Packed[2] = c2.GetY(), _Packed[4] = c2.GetZ();
  _Packed[5] = c3.GetZ();
  Rebuild();
}

void QORMath3x3SymMatrix::SetFirstColumn(const QORMathVector& v) {
  _Packed[0] = v.GetX(), _Packed[1] = v.GetY(), _Packed[3] = v.GetZ();
  Rebuild();
}

// Changes the second row as well. The X of v replaces c21, so when columns are set one after
// another the later call decides the shared coefficients.
void QORMath3x3SymMatrix::SetSecondColumn(const QORMathVector& v) {
  _Packed[1] = v.GetX(), _Packed[2] = v.GetY(), _Packed[4] = v.GetZ();
  Rebuild();
}

void QORMath3x3SymMatrix::SetThirdColumn(const QORMathVector& v) {
  _Packed[3] = v.GetX(), _Packed[4] = v.GetY(), _Packed[5] = v.GetZ();
  Rebuild();
}

// Square root of the sum of squares over the nine coefficients; the off-diagonal ones count twice
// because each is stored once.
double QORMath3x3SymMatrix::SchurNorm() const {
  const double* p = _Packed;
  return std::sqrt(p[0] * p[0] + p[2] * p[2] + p[5] * p[5] + 2.0 * (p[1] * p[1] + p[3] * p[3] + p[4] * p[4]));
}

// Jacobi method: each rotation clears one off-diagonal term, and the diagonal tends to the
// eigenvalues. The three values come out in ascending order with matching vectors.
void QORMath3x3SymMatrix::EigenVectors(int& count, double values[3], unsigned char nonZero[3],
                                       QORMathVector vectors[3], unsigned char& fullRank) const {
  // Static, so the tolerance is read on the first call and kept for later ones.
  static const double e = QORGetDefaultTolerance().EpsilonForRelativeTest();
  // a[p][q] on the full symmetric array; v[p] is eigenvector p.
  double a[3][3] = {{_Packed[0], _Packed[1], _Packed[3]},
                    {_Packed[1], _Packed[2], _Packed[4]},
                    {_Packed[3], _Packed[4], _Packed[5]}};
  double v[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  const double theta = SchurNorm() * e;
  const double theta2 = theta * theta;
  auto offLarge = [&] {
    return a[1][0] * a[1][0] >= theta2 || a[2][0] * a[2][0] >= theta2 || a[2][1] * a[2][1] >= theta2;
  };
  static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < 3 && offLarge(); ++sweep) {
    // Terms well below the average are skipped in this sweep. Off-diagonal sizes adding up to 1.8
    // give tau = 0.1.
    const double tau = 0.5 * (std::fabs(a[1][0]) + std::fabs(a[2][0]) + std::fabs(a[2][1])) / 9.0;
    // A null matrix reaches this point because theta2 is 0 and 0 >= 0 holds. Without the break,
    // phi would be 0 / 0.
    if (tau == 0.0) break;
    for (const auto& pq : kPairs) {
      const int p = pq[0], q = pq[1], r = 3 - p - q;
      const double apq = a[p][q];
      if (!(std::fabs(apq) >= tau)) continue;
      const double phi = (a[q][q] - a[p][p]) / (2.0 * apq);
      // Smaller root of t*t + 2*phi*t - 1 = 0, so the rotation is at most 45 degrees. Matching the
      // sign of phi avoids subtracting close numbers. For diagonal terms 2 and 2 with apq = 1, phi
      // is 0, t is 1, and the diagonal becomes 1 and 3.
      const double t = phi >= 0.0 ? 1.0 / (phi + std::sqrt(phi * phi + 1.0)) : 1.0 / (phi - std::sqrt(phi * phi + 1.0));
      const double c = 1.0 / std::sqrt(t * t + 1.0);
      const double s = t * c;
      const double rho = s / (1.0 + c);
      a[p][p] -= t * apq;
      a[q][q] += t * apq;
      a[p][q] = a[q][p] = 0.0;
      // Both old values are saved because each update needs the pair from before the rotation.
      const double arp = a[r][p], arq = a[r][q];
      // Equal to c * arp - s * arq, since 1 - s * rho is c, but written as a small correction to
      // arp to limit rounding.
      a[r][p] = a[p][r] = arp - s * (arq + rho * arp);
      a[r][q] = a[q][r] = arq + s * (arp - rho * arq);
      // The same rotation applied to rows p and q of v keeps them perpendicular unit vectors.
      for (int k = 0; k < 3; ++k) {
        const double vp = v[p][k], vq = v[q][k];
        v[p][k] = vp - s * (vq + rho * vp);
        v[q][k] = vq + s * (vp - rho * vq);
      }
    }
  }

  double val[3] = {a[0][0], a[1][1], a[2][2]};
  QORMathVector vec[3] = {QORMathVector(v[0][0], v[0][1], v[0][2]), QORMathVector(v[1][0], v[1][1], v[1][2]),
                          QORMathVector(v[2][0], v[2][1], v[2][2])};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (val[j] < val[i]) {
        const double tv = val[i];
        val[i] = val[j], val[j] = tv;
        // Vectors move with their values, so index i keeps naming one eigenpair.
        const QORMathVector tw = vec[i];
        vec[i] = vec[j], vec[j] = tw;
      }
  // The three pairs are stored whatever count is set to below.
  for (int i = 0; i < 3; ++i) values[i] = val[i], vectors[i] = vec[i];

  count = 0, fullRank = 0;
  nonZero[0] = nonZero[1] = nonZero[2] = 0;
  if (std::fabs(val[0]) > e) {
    count = 3, nonZero[0] = nonZero[1] = nonZero[2] = 1, fullRank = 1;
  } else if (std::fabs(val[1]) > e) {
    count = 2, nonZero[1] = nonZero[2] = 1;
  } else if (std::fabs(val[2]) > e) {
    count = 1, nonZero[2] = 1;
  }
}
