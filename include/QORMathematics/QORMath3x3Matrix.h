// 3x3 matrix with a shape tag that the operations trust for exact short cuts.
#ifndef QORMathematics_QORMath3x3Matrix_h
#define QORMathematics_QORMath3x3Matrix_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint.h"

class QORMath3x3Matrix;
QOR_API QORMath3x3Matrix operator*(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B);
QOR_API QORMath3x3Matrix operator*(const QORMath3x3Matrix& A, double k);
QOR_API QORMath3x3Matrix operator*(double k, const QORMath3x3Matrix& A);
QOR_API QORMath3x3Matrix operator/(const QORMath3x3Matrix& A, double k);
QOR_API QORMath3x3Matrix operator+(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B);
QOR_API QORMath3x3Matrix operator-(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B);
// A.v; v itself when A is tagged identity.
QOR_API QORMathVector operator*(const QORMath3x3Matrix& A, const QORMathVector& v);

// Shape tags: 3 identity, 1 direct isometry, -1 indirect isometry,
// 2 direct similitude, -2 indirect similitude, 0 general.
class QOR_API QORMath3x3Matrix {
 public:
  // The identity, tag 3.
  constexpr QORMath3x3Matrix()
      : a11(1.0), a12(0.0), a13(0.0), a21(0.0), a22(1.0), a23(0.0), a31(0.0), a32(0.0), a33(1.0), tag(3) {}
  constexpr QORMath3x3Matrix(const QORMath3x3Matrix&) = default;
  QORMath3x3Matrix& operator=(const QORMath3x3Matrix&) = default;
  // Columns c1, c2, c3.
  QORMath3x3Matrix(const QORMathVector& c1, const QORMathVector& c2, const QORMathVector& c3);
  // Tensor product u.v^T.
  QORMath3x3Matrix(const QORMathVector& u, const QORMathVector& v);
  // Reflection about the plane normal to n (tag -1).
  explicit QORMath3x3Matrix(const QORMathVector& n);
  // Rotation by angle (radians) about the normalised axis (tag 1).
  QORMath3x3Matrix(const QORMathVector& axis, const double& angle);
  // k.I.
  explicit QORMath3x3Matrix(double k);
  // Diagonal (a, b, c).
  QORMath3x3Matrix(double a, double b, double c);
  // Row by row.
  QORMath3x3Matrix(double c11, double c12, double c13, double c21, double c22, double c23, double c31, double c32,
                   double c33);

  double Determinant() const;
  double Trace() const { return a22 + a11 + a33; }
  double InfiniteNorm() const;
  QORMath3x3Matrix Transpose() const;
  void Transpose(QORMath3x3Matrix& out) const;
  // False when singular (out untouched).
  bool Inverse(QORMath3x3Matrix& out) const;
  // Raises QORMathInputError 0x20001 when singular.
  QORMath3x3Matrix Inverse() const;
  bool IsIsometry() const { return tag == 1 || tag == -1 || tag == 3; }
  bool IsScaling() const { return tag != 0; }
  // The shape tag.
  int GetTag() const { return tag; }

  void GetCoef(double& c11, double& c12, double& c13, double& c21, double& c22, double& c23, double& c31,
               double& c32, double& c33) const;
  QORMathVector GetFirstColumn() const { return QORMathVector(a11, a21, a31); }
  QORMathVector GetSecondColumn() const { return QORMathVector(a12, a22, a32); }
  QORMathVector GetThirdColumn() const { return QORMathVector(a13, a23, a33); }
  void GetFirstColumn(QORMathVector& v) const { v = GetFirstColumn(); }
  void GetSecondColumn(QORMathVector& v) const { v = GetSecondColumn(); }
  void GetThirdColumn(QORMathVector& v) const { v = GetThirdColumn(); }

  void SetCoef(double c11, double c12, double c13, double c21, double c22, double c23, double c31, double c32,
               double c33);
  void SetFirstColumn(const QORMathVector& v);
  void SetSecondColumn(const QORMathVector& v);
  void SetThirdColumn(const QORMathVector& v);
  void SetMatrix(const QORMathVector& c1, const QORMathVector& c2, const QORMathVector& c3);

  // Real eigenvalues and unit eigenvectors; three values come ascending.
  // done is set to 1. independent[j] is cleared when vector j is parallel to
  // an earlier one. Entries at or beyond count are left as they were.
  void EigenVectors(int& count, double values[3], unsigned char independent[3], QORMathVector vectors[3],
                    unsigned char& done) const;
  void EigenVectors(int& count, double values[3], QORMathVector vectors[3]) const;

  // The nearest isometry into out: 1 refined by iteration, 2 rebuilt from the
  // columns, 3 rebuilt with a replaced or degenerate column, 0 failure.
  // Coefficients below 1e-38 or above 1e38 in magnitude are first set to 0
  // in this matrix.
  int MakeIsometry(QORMath3x3Matrix& out);

  friend QORMath3x3Matrix operator*(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B);
  friend QORMath3x3Matrix operator*(const QORMath3x3Matrix& A, double k);
  friend QORMath3x3Matrix operator*(double k, const QORMath3x3Matrix& A);
  friend QORMath3x3Matrix operator/(const QORMath3x3Matrix& A, double k);
  friend QORMath3x3Matrix operator+(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B);
  friend QORMath3x3Matrix operator-(const QORMath3x3Matrix& A, const QORMath3x3Matrix& B);
  friend QORMathVector operator*(const QORMath3x3Matrix& A, const QORMathVector& v);

  // Text form: three aligned rows "| a11  a12  a13 |"; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  struct Raw {};
  // Coefficients as given, with the tag as given (no classification).
  constexpr QORMath3x3Matrix(Raw, double c11, double c12, double c13, double c21, double c22, double c23,
                             double c31, double c32, double c33, int t)
      : a11(c11), a12(c12), a13(c13), a21(c21), a22(c22), a23(c23), a31(c31), a32(c32), a33(c33), tag(t) {}
  double Cofactor() const;
  void Classify();
  static int ScaledTag(int t, double k);
  void EigenFromValues(int count, double values[3], QORMathVector vectors[3], const double S[3][3],
                       bool& ended) const;

  double a11, a12, a13, a21, a22, a23, a31, a32, a33;
  int32_t tag;
};

// u.v^T.
QOR_API QORMath3x3Matrix operator%(const QORMathVector& u, const QORMathVector& v);

#endif
