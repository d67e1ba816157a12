// Measures how two pieces of geometry join at one point (two curves, a curve
// and a surface, two surfaces along an edge), one order of continuity at a
// time: G0 distance, G1 angle, G2 curvature gap (percentage) and side, G3
// angle of the curvature-radius derivatives. Each check returns 1 when the
// measure could be computed and 0 when the records lack the data or the
// geometry is degenerate; the caller compares the measure with its own
// tolerance. Checks only read the checker: several threads may run them at
// once while no setter runs. The tolerance must outlive the checker.
#ifndef QORMathematics_QORMathLocalConnectChecker_h
#define QORMathematics_QORMathLocalConnectChecker_h

#include "QORMathematics/QORMathCurveGData.h"
#include "QORMathematics/QORMathSurfaceGData.h"
#include "QORMathematics/QORZULVirtual.h"

class QORTolerance;

class QOR_API QORMathLocalConnectChecker : public QORZULVirtual {
 public:
  // mode non-zero scales the thresholds of the sign and torsion tests with
  // the model scale.
  QORMathLocalConnectChecker(const QORTolerance& tolerance, int mode);
  QORMathLocalConnectChecker(const QORMathLocalConnectChecker&) = default;
  QORMathLocalConnectChecker& operator=(const QORMathLocalConnectChecker&) = default;
  ~QORMathLocalConnectChecker() override;

  // Needs 0 < kMin < kMax; other values keep the previous bounds.
  void SetCurvatureTolerances(double kMin, double kMax);
  void SetNumericalTolerance(double tol) { _NumericalTol = tol; }
  // A length: vectors at or below it count as null.
  void SetZero3D(double z) { _ZeroSquare = z * z; }

  int ComputeG0Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& distance);
  int ComputeG0Continuity(QORMathCurveGData& a, QORMathSurfaceGData& b, double& distance);
  int ComputeG0Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b, double& distance);
  int ComputeG1Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& angle);
  int ComputeG1Continuity(QORMathCurveGData& a, QORMathSurfaceGData& b, double& angle);
  int ComputeG1Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b, double& angle);
  int ComputeG2Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& percentage, double& angle,
                          double* deviation, double* ratio);
  int ComputeG2Continuity(QORMathCurveGData& a, QORMathSurfaceGData& b, double& percentage, int& sameSide);
  int ComputeG2Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b, double& percentage, int& sameSide,
                          double* firstCurvature, double* secondCurvature);
  int ComputeG3Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& angle);
  int ComputeG3Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b, double& angle, double* percentage,
                          int* sameSide);

  double GetZeroSquare() const { return _ZeroSquare; }
  double GetMinCurvature() const { return _KMin; }
  double GetMaxCurvature() const { return _KMax; }
  double GetNumericalTolerance() const { return _NumericalTol; }
  double GetResolution() const { return _Resolution; }

 private:
  void InitializeTolerances(const QORTolerance& tolerance);
  double Clamp(double k) const;
  double CurveCurvatureOf(QORMathCurveGData& c) const;
  int SurfaceNormalOf(QORMathSurfaceGData& s, QORMathVector& n) const;
  int OrientedNormalOf(QORMathSurfaceGData& s, QORMathVector& n) const;
  int EdgeDirectionOf(QORMathSurfaceGData& s, QORMathVector& d) const;
  int CurveFrame(QORMathCurveGData& c, QORMathVector& T, QORMathVector& N) const;
  double SignThreshold(bool multiply) const;

  double _ZeroSquare;
  double _KMin;
  double _KMax;
  double _NumericalTol;
  double _Resolution;
  double _Scale;
  double _SquareScale;
  const QORTolerance* _Tolerance;
  int32_t _Mode;
};

#endif
