// Affine map of 3D space p -> M.p + t, and the affine map of the real line.
#ifndef QORMathematics_QORMathTransformation_h
#define QORMathematics_QORMathTransformation_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathLine;
class QORMathPlane;

class QOR_API QORMathTransformation {
 public:
  // The identity.
  constexpr QORMathTransformation() = default;
  constexpr QORMathTransformation(const QORMathTransformation&) = default;
  QORMathTransformation& operator=(const QORMathTransformation&) = default;
  QORMathTransformation(const QORMath3x3Matrix& M, const QORMathVector& t) : _Matrix(M), _Vector(t) {}
  // Translation by t.
  explicit QORMathTransformation(const QORMathVector& t) : _Vector(t) {}
  // Scaling of ratio k about c.
  QORMathTransformation(const QORMathPoint& c, double k);
  // Mirror about the plane through p normal to n (a null n: the identity).
  QORMathTransformation(const QORMathPoint& p, const QORMathVector& n);
  // Mirror about P.
  explicit QORMathTransformation(const QORMathPlane& P);
  // Orthogonal affinity of ratio k towards P.
  QORMathTransformation(const QORMathPlane& P, double k);
  // Rotation about L, the angle in radians.
  QORMathTransformation(const double& angle, const QORMathLine& L);
  // The same with the angle in degrees.
  QORMathTransformation(const QORMathLine& L, const double& angle);
  // Scaling by ratios[0..2] along the directions of A about its origin.
  QORMathTransformation(const QORMathAxis& A, const double ratios[3]);
  // Carries A1 onto A2; raises QORMathInputError 0x20003 when impossible.
  QORMathTransformation(const QORMathAxis& A1, const QORMathAxis& A2);
  // The interpolation Set(s, T1, T2); raises QORMathInputError 0x20002 when
  // the two cannot be interpolated.
  QORMathTransformation(double s, const QORMathTransformation& T1, const QORMathTransformation& T2);
  // 12 (three columns, then t) or 16 (column-major 4x4) coefficients; another
  // count raises QORMathInputError 0x20006.
  QORMathTransformation(const double* coefficients, int count);

  QORMath3x3Matrix GetMatrix() const { return _Matrix; }
  void GetMatrix(QORMath3x3Matrix& M) const { M = _Matrix; }
  QORMath3x3Matrix& GetDataMatrix() { return _Matrix; }
  const QORMath3x3Matrix& GetDataMatrix() const { return _Matrix; }
  QORMathVector& GetDataVector() { return _Vector; }
  const QORMathVector& GetDataVector() const { return _Vector; }
  QORMathVector GetVector() const { return _Vector; }
  void GetVector(QORMathVector& t) const { t = _Vector; }
  // M replaced with its tag as given.
  void SetMatrix(const QORMath3x3Matrix& M) { _Matrix = M; }
  void SetVector(const QORMathVector& t) { _Vector = t; }

  // E_FAIL for a count other than 12 or 16, or a null array; nothing written.
  HRESULT GetCoefficients(double* out, int count) const;
  HRESULT SetCoefficients(const double* in, int count);
  // The same; a bad count raises QORMathInputError 0x20006.
  void GetCoef(double* out, int count) const;
  void SetCoef(const double* in, int count);

  HRESULT ApplyToAxis(const QORMathAxis& in, QORMathAxis& out) const;
  HRESULT ApplyTo(const QORMathAxis& in, QORMathAxis& out) const { return ApplyToAxis(in, out); }
  // The image line's scale is the length of the image of the unit direction;
  // E_FAIL when that image is too short.
  HRESULT ApplyToLine(const QORMathLine& in, QORMathLine& out) const;
  HRESULT ApplyTo(const QORMathLine& in, QORMathLine& out) const { return ApplyToLine(in, out); }
  HRESULT ApplyToPlane(const QORMathPlane& in, QORMathPlane& out) const;
  HRESULT ApplyTo(const QORMathPlane& in, QORMathPlane& out) const { return ApplyToPlane(in, out); }

  // E_FAIL when M is singular, out unchanged.
  HRESULT ComputeInverse(QORMathTransformation& out) const;
  bool Inverse(QORMathTransformation& out) const { return ComputeInverse(out) == S_OK; }
  // Raises QORMathInputError 0x20001 when M is singular.
  QORMathTransformation Inverse() const;

  // The map that carries A1 onto A2 (both reorthonormalised first).
  HRESULT Set(const QORMathAxis& A1, const QORMathAxis& A2);
  HRESULT SetFromOIJKToAxis(const QORMathAxis& A);
  HRESULT SetFromAxisToOIJK(const QORMathAxis& A);

  // What the transformation is. Only the linear part's tag decides between
  // isometries and similitudes.
  bool IsIdentity() const;
  bool IsIsometry() const { return _Matrix.IsIsometry(); }
  bool IsSimilitude() const { return _Matrix.GetTag() != 0; }
  // The signed ratio; unchanged when false.
  bool IsSimilitude(double& ratio) const;
  // A central scaling (a pure translation is not one).
  bool IsScaling(QORMathPoint& centre, double& ratio) const;
  // A mirror about a plane: only the linear part is tested.
  bool IsReflection(QORMathPlane& plane) const;
  // A rotation (the translation along the axis is ignored); the angle in
  // radians; tolerance 0 means the default.
  bool IsRotation(double& angle, QORMathLine& axis, double tolerance) const;
  // The same with the default tolerance, the angle in degrees.
  bool IsRotation(QORMathLine& axis, double& angle) const;

  // Between two isometries of the same orientation: s = 0 gives T1, s = 1 T2.
  HRESULT Set(double s, const QORMathTransformation& T1, const QORMathTransformation& T2);
  // The linear part Rz(a1).Rx(a2).Ry(a3); the translation is kept.
  HRESULT ComputeMatrixFromEulerAngles(double a1, double a2, double a3);
  // E_FAIL unless the linear part is an isometry.
  HRESULT GetEulerAngles(double& a1, double& a2, double& a3) const;

  // Text form: the matrix rows and the translation, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  QORMath3x3Matrix _Matrix;
  QORMathVector _Vector;
};

// M.p + t.
QOR_API QORMathPoint operator*(const QORMathTransformation& T, const QORMathPoint& p);
// M.v.
QOR_API QORMathVector operator*(const QORMathTransformation& T, const QORMathVector& v);
// T2 applied first.
QOR_API QORMathTransformation operator*(const QORMathTransformation& T1, const QORMathTransformation& T2);
// Raises QORMathInputError 0x20003 when the image directions make no frame.
QOR_API QORMathAxis operator*(const QORMathTransformation& T, const QORMathAxis& A);
// Raises QORMathInputError 0x20004 when the image direction is null.
QOR_API QORMathLine operator*(const QORMathTransformation& T, const QORMathLine& L);
// Raises QORMathInputError 0x20003 when the image directions make no plane.
QOR_API QORMathPlane operator*(const QORMathTransformation& T, const QORMathPlane& P);

// x -> a.x + b.
class QOR_API QORMathTransformation1D {
 public:
  constexpr QORMathTransformation1D() = default;
  // Sends x1 to y1 and x2 to y2 (x1 = x2 is the caller's limit).
  QORMathTransformation1D(double x1, double y1, double x2, double y2);
  // As the constructor; abscissae closer than EpsilonForLengthTest give a = 1
  // and S_OK only when the ordinates are as close too.
  HRESULT Set(double x1, double y1, double x2, double y2);
  double Apply(double x) const { return a * x + b; }
  void GetCoef(double* coef) const;
  friend QORMathTransformation1D operator*(const QORMathTransformation1D& T1, const QORMathTransformation1D& T2) {
    QORMathTransformation1D r;
    r.a = T1.a * T2.a;
    r.b = T1.a * T2.b + T1.b;
    return r;
  }

 private:
  void Compute(double x1, double y1, double x2, double y2);
  double a = 1.0, b = 0.0;
};

#endif
