// Symmetric 3x3 matrix held by its lower triangle, with a cyclic Jacobi
// eigen decomposition.
#ifndef QORMathematics_QORMath3x3SymMatrix_h
#define QORMathematics_QORMath3x3SymMatrix_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMath3x3Matrix.h"

class QOR_API QORMath3x3SymMatrix {
 public:
  // The identity.
  QORMath3x3SymMatrix();
  QORMath3x3SymMatrix(const QORMath3x3SymMatrix& other);
  // Packed lower triangle a11, a21, a22, a31, a32, a33.
  QORMath3x3SymMatrix(double c11, double c21, double c22, double c31, double c32, double c33);
  explicit QORMath3x3SymMatrix(const double packed[6]);
  QORMath3x3SymMatrix& operator=(const QORMath3x3SymMatrix& other);
  virtual ~QORMath3x3SymMatrix();

  // i, j in 0..2, else E_FAIL and nothing changed.
  HRESULT GetCoef(int i, int j, double& value) const;
  HRESULT SetCoef(int i, int j, double value);
  // k in 0..5, the packed index i*(i+1)/2 + j for i >= j.
  HRESULT GetSymCoef(int k, double& value) const;
  HRESULT SetSymCoef(int k, double value);
  void GetSymCoef(double* packed) const;
  void SetSymCoef(const double* packed);
  // The nine coefficients of the full matrix row by row.
  void GetCoef(double* nine) const;
  // Row by row; the upper triangle is ignored.
  void SetCoef(double c11, double c12, double c13, double c21, double c22, double c23, double c31, double c32,
               double c33);
  void SetMatrix(const QORMathVector& c1, const QORMathVector& c2, const QORMathVector& c3);
  void SetFirstColumn(const QORMathVector& v);
  void SetSecondColumn(const QORMathVector& v);
  void SetThirdColumn(const QORMathVector& v);
  const QORMath3x3Matrix& GetMatrix() const { return _Full; }

  // Frobenius norm.
  virtual double SchurNorm() const;

  // Three real eigenvalues ascending with orthonormal vectors (at most three
  // Jacobi sweeps). count and nonZero say how many are non-zero, looking at
  // the smallest first; fullRank is 1 when all three are.
  void EigenVectors(int& count, double values[3], unsigned char nonZero[3], QORMathVector vectors[3],
                    unsigned char& fullRank) const;

 private:
  void Rebuild();
  QORMath3x3Matrix _Full;
  double _Packed[6];
};

#endif
