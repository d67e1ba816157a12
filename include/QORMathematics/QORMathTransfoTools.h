// Rotations from and to three angles about any sequence of coordinate axes
// (proper Euler or Tait-Bryan), comparison of transformations, screw
// parameters, and yaw-pitch-roll conversions.
#ifndef QORMathematics_QORMathTransfoTools_h
#define QORMathematics_QORMathTransfoTools_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathTransformation.h"

class QORMath3x3Matrix;
class QORMathLine;
class QORMathQuaternion;

// A transformation with room for three angles, which this library leaves
// alone.
class QOR_API QORMathEulerTransformation : public QORMathTransformation {
 public:
  QORMathEulerTransformation() = default;
  explicit QORMathEulerTransformation(const QORMathTransformation& T) : QORMathTransformation(T) {}
  QORMathEulerTransformation(const QORMathEulerTransformation&) = default;
  QORMathEulerTransformation(QORMathEulerTransformation&&) = default;
  QORMathEulerTransformation& operator=(const QORMathEulerTransformation&) = default;
  QORMathEulerTransformation& operator=(QORMathEulerTransformation&&) = default;

  void SetRotation(double, double, double) {}
  void GetRotation(double&, double&, double&) const {}

 private:
  void ComputeAngles() {}
  [[maybe_unused]] double _Angles[3] = {0.0, 0.0, 0.0};
};

// Axis orders are three entries 0 (x), 1 (y), 2 (z); an order with an entry
// out of range, or with two equal neighbours, is taken as {2, 0, 1}, as is a
// null order.
class QOR_API QORMathTransfoTools {
 public:
  // The linear part of T becomes R_o0(a1).R_o1(a2).R_o2(a3), its translation
  // is kept; non-null D1..D3 receive the partial derivatives.
  static HRESULT ComputeMatrixFromEulerAngles(const int order[3], double a1, double a2, double a3,
                                              QORMathTransformation& T, QORMath3x3Matrix* D1,
                                              QORMath3x3Matrix* D2, QORMath3x3Matrix* D3);
  static HRESULT EulerAnglesToTransformation(const int order[3], double a1, double a2, double a3,
                                             QORMathTransformation& T);
  static HRESULT EulerAnglesToMatrix(const int order[3], double a1, double a2, double a3, QORMath3x3Matrix& M);
  static HRESULT EulerAnglesToQuaternion(const int order[3], double a1, double a2, double a3,
                                         QORMathQuaternion& q);

  // E_FAIL unless the linear part is an isometry.
  static HRESULT GetEulerAngles(const QORMathTransformation& T, const int order[3], double& a1, double& a2,
                                double& a3);
  static HRESULT GetEulerAngles(const QORMath3x3Matrix& M, const int order[3], double& a1, double& a2,
                                double& a3);
  static HRESULT GetEulerAngles(const QORMathQuaternion& q, const int order[3], double& a1, double& a2,
                                double& a3);

  // Whether T1 and T2 agree within a length and an angle.
  static unsigned char AreEqual(const QORMathTransformation& T1, const QORMathTransformation& T2,
                                double lengthTol, double angleTol);
  static unsigned char AreMathTransfosEqual(const QORMathTransformation& T1, const QORMathTransformation& T2,
                                            double lengthTol, double angleTol);

  // Axis, angle and pitch (translation along the axis) of a screw motion.
  static HRESULT GetHelicalParameters(const QORMathTransformation& T, QORMathLine& line, double& angle,
                                      double& pitch, double tol);

  static int MakeIsometry(const QORMathTransformation& T, QORMathTransformation& result);
  static int MakeSimilitude(const QORMathTransformation& T, QORMathTransformation& result);

  // M[r][c] = d1_r . d2_c with the directions as stored, translation
  // o2 - M.o1.
  static void ComputeTransfoWithoutOrthoNormalization(const QORMathAxis& axis1, const QORMathAxis& axis2,
                                                      QORMathTransformation& T);

 private:
  static HRESULT GetProperEulerAngles(const QORMathTransformation& T, const int order[3], int parity, double& a1,
                                      double& a2, double& a3);
  static HRESULT GetTaitBryanAngles(const QORMathTransformation& T, const int order[3], int parity, double& a1,
                                    double& a2, double& a3);
};

// Position and yaw, pitch, roll of T; 0 on success.
QOR_API int FromQORMathToYPR(const QORMathTransformation& T, double* x, double* y, double* z, double* yaw,
                             double* pitch, double* roll, double tol);
// T from a position and yaw, pitch, roll; 0 for a null T, else 1.
QOR_API int FromYPRToQORMath(QORMathTransformation* T, const double& x, const double& y, const double& z,
                             const double& yaw, const double& pitch, const double& roll);

#endif
