// The affine map of the plane: p goes to M.p + t. T1*T2 applies T2 first.
// Exchanged as six doubles a11, a21, a12, a22, tx, ty.
#ifndef QORMathematics_QORMathTransformation2D_h
#define QORMathematics_QORMathTransformation2D_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMath2x2Matrix.h"
#include "QORMathematics/QORMathAxis2D.h"
#include "QORMathematics/QORMathLine2D.h"
#include "QORMathematics/QORMathPoint2D.h"

class QOR_API QORMathTransformation2D {
 public:
  constexpr QORMathTransformation2D() = default;
  constexpr QORMathTransformation2D(const QORMathTransformation2D&) = default;
  QORMathTransformation2D& operator=(const QORMathTransformation2D&) = default;
  QORMathTransformation2D(const QORMath2x2Matrix& M, const QORMathVector2D& t) : _Matrix(M), _Vector(t) {}
  explicit QORMathTransformation2D(const QORMathVector2D& t) : _Vector(t) {}
  // The map carrying frame A1 onto frame A2.
  QORMathTransformation2D(const QORMathAxis2D& A1, const QORMathAxis2D& A2);
  // Mirror symmetry about L.
  explicit QORMathTransformation2D(const QORMathLine2D& L);
  // Type 1: homothety of ratio k about c; type 2: rotation by k degrees; otherwise the identity.
  QORMathTransformation2D(const QORMathPoint2D& c, double k, QORMathTransfoType type);
  // The same with the angle in radians.
  QORMathTransformation2D(double k, const QORMathPoint2D& c, QORMathTransfoType type);
  // Raises NulDeterminant when the three source points are collinear.
  QORMathTransformation2D(const double* from, const double* to);

  QORMathPoint2D operator*(const QORMathPoint2D& p) const;
  QORMathVector2D operator*(const QORMathVector2D& v) const { return _Matrix * v; }
  QORMathTransformation2D operator*(const QORMathTransformation2D& T) const;
  QORMathAxis2D operator*(const QORMathAxis2D& A) const;
  QORMathLine2D operator*(const QORMathLine2D& L) const;

  HRESULT ApplyToAxis(const QORMathAxis2D& in, QORMathAxis2D& out) const;
  // The image line's scale is the length of M.d: the scale of `in` is not carried.
  HRESULT ApplyToLine(const QORMathLine2D& in, QORMathLine2D& out) const;
  HRESULT ApplyTo(const QORMathAxis2D& in, QORMathAxis2D& out) const { return ApplyToAxis(in, out); }
  HRESULT ApplyTo(const QORMathLine2D& in, QORMathLine2D& out) const { return ApplyToLine(in, out); }

  unsigned char Inverse(QORMathTransformation2D& out) const;
  QORMathTransformation2D Inverse() const;

  unsigned char IsDirect() const { return _Matrix.IsDirect(); }
  unsigned char IsIsometry() const { return _Matrix.IsIsometry(); }
  unsigned char IsSimilitude() const { return _Matrix.GetTag() != 0; }
  unsigned char IsSimilitude(double& ratio) const;
  unsigned char IsRotation(double& angle, QORMathPoint2D& centre) const;
  unsigned char IsRotation(QORMathPoint2D& centre, double& angle) const;
  unsigned char IsScaling(QORMathPoint2D& centre, double& ratio) const;

  // The affine map sending the three points of `from` to those of `to`.
  HRESULT Set(const double* from, const double* to);
  void GetCoef(double* c) const;
  void SetCoef(const double* c);
  QORMath2x2Matrix GetMatrix() const { return _Matrix; }
  void GetMatrix(QORMath2x2Matrix& M) const { M = _Matrix; }
  void SetMatrix(const QORMath2x2Matrix& M) { _Matrix = M; }
  QORMathVector2D GetVector() const { return _Vector; }
  void GetVector(QORMathVector2D& t) const { t = _Vector; }
  void SetVector(const QORMathVector2D& t) { _Vector = t; }
  void SetType(QORMathTransfoType t, double tol) { _Matrix.SetType(t, tol); }

  // Text form: the matrix rows and the translation, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  QORMath2x2Matrix _Matrix;
  QORMathVector2D _Vector;
};

#endif
