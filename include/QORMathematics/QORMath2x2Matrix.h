// The 2x2 matrix with its shape tag: the linear part of the planar
// transformation and the planar numeric matrix.
#ifndef QORMathematics_QORMath2x2Matrix_h
#define QORMathematics_QORMath2x2Matrix_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint2D.h"

class QORTolerance;

// Shared by the 2x2 matrix and the planar transformation.
enum QORMathTransfoType : int { QORMathScaling = 1, QORMathRotation = 2, QORMathMirror = 3, QORMathGeneral = 4 };

// Tags: 1 direct isometry (the identity included), -1 indirect isometry,
// 2 direct similitude, -2 indirect similitude, 0 general. The determinant
// trusts the tag: code that writes coefficients classifies again.
class QOR_API QORMath2x2Matrix {
 public:
  constexpr QORMath2x2Matrix() : _a11(1.0), _a12(0.0), _a21(0.0), _a22(1.0), _Tag(1) {}
  constexpr QORMath2x2Matrix(const QORMath2x2Matrix&) = default;
  QORMath2x2Matrix& operator=(const QORMath2x2Matrix&) = default;
  // flag 0: u and v are the columns; otherwise the tensor product u.vT.
  QORMath2x2Matrix(const QORMathVector2D& u, const QORMathVector2D& v, short flag);
  // Mirror symmetry about the line directed by v (tag -1, even for a null v).
  explicit QORMath2x2Matrix(const QORMathVector2D& v);
  QORMath2x2Matrix(double a, double b);
  QORMath2x2Matrix(double a11, double a12, double a21, double a22);
  // Type 1: k.I; type 2: rotation by k radians; any other type: the identity.
  QORMath2x2Matrix(double k, QORMathTransfoType t);

  friend QOR_API QORMath2x2Matrix operator*(const QORMath2x2Matrix& A, const QORMath2x2Matrix& B);
  friend QOR_API QORMath2x2Matrix operator*(double k, const QORMath2x2Matrix& A);
  friend QOR_API QORMath2x2Matrix operator*(const QORMath2x2Matrix& A, double k);
  friend QOR_API QORMath2x2Matrix operator/(const QORMath2x2Matrix& A, double k);
  friend QOR_API QORMathVector2D operator*(const QORMath2x2Matrix& A, const QORMathVector2D& v);
  friend QOR_API QORMath2x2Matrix operator+(const QORMath2x2Matrix& A, const QORMath2x2Matrix& B);
  friend QOR_API QORMath2x2Matrix operator-(const QORMath2x2Matrix& A, const QORMath2x2Matrix& B);

  double Determinant() const;
  double Trace() const { return _a22 + _a11; }
  double InfiniteNorm() const;
  QORMath2x2Matrix Transpose() const;
  void Transpose(QORMath2x2Matrix& out) const { out = Transpose(); }
  // 0 and out untouched when the squared determinant is negligible.
  unsigned char Inverse(QORMath2x2Matrix& out) const;
  QORMath2x2Matrix Inverse() const;

  unsigned char IsDirect() const { return _Tag >= 0; }
  unsigned char IsIsometry() const { return _Tag == 1 || _Tag == -1; }
  unsigned char IsScaling() const { return _Tag != 0; }
  int32_t GetTag() const { return _Tag; }

  void GetCoef(double& a11, double& a12, double& a21, double& a22) const {
    a11 = _a11, a12 = _a12, a21 = _a21, a22 = _a22;
  }
  void SetCoef(double a11, double a12, double a21, double a22);
  QORMathVector2D GetFirstColumn() const { return QORMathVector2D(_a11, _a21); }
  QORMathVector2D GetSecondColumn() const { return QORMathVector2D(_a12, _a22); }
  void GetFirstColumn(QORMathVector2D& c) const { c = GetFirstColumn(); }
  void GetSecondColumn(QORMathVector2D& c) const { c = GetSecondColumn(); }
  void SetFirstColumn(const QORMathVector2D& c);
  void SetSecondColumn(const QORMathVector2D& c);
  void SetMatrix(const QORMathVector2D& c1, const QORMathVector2D& c2);
  // Sets the tag; type 1 classifies a general matrix with tol.
  void SetType(QORMathTransfoType t, double tol);

  // Real eigenvalues and eigenvectors; eps < 0 takes EpsgForRelativeTest of tol.
  void EigenVectors(int& count, double* values, unsigned char* independent, QORMathVector2D* vectors,
                    unsigned char& diagonalised, const QORTolerance& tol, double eps) const;

  // Text form: two aligned rows "| a11  a12 |"; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  struct Raw {};
  constexpr QORMath2x2Matrix(Raw, double a11, double a12, double a21, double a22, int32_t tag)
      : _a11(a11), _a12(a12), _a21(a21), _a22(a22), _Tag(tag) {}
  void Classify();

  double _a11, _a12, _a21, _a22;
  int32_t _Tag;
};

// The tensor product u.vT (classified).
QOR_API QORMath2x2Matrix operator%(const QORMathVector2D& u, const QORMathVector2D& v);

#endif
