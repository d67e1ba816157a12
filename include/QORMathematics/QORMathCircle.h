// Circle of 3D space with a parameterisation: the point at t lies at the
// angle t.scale + shift, from the first direction towards the second.
#ifndef QORMathematics_QORMathCircle_h
#define QORMathematics_QORMathCircle_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathCurve.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathLine;
class QORTolerance;

class QOR_API QORMathCircle : public QORMathCurve {
 public:
  static constexpr unsigned int MathType = 0x3310004;

  QORMathCircle() noexcept
      : _First(1.0, 0.0, 0.0), _Second(0.0, 1.0, 0.0), _Center(0.0, 0.0, 0.0), _Radius(1.0), _Scale(1.0),
        _Shift(0.0) {}
  QORMathCircle(const QORMathCircle&) noexcept = default;
  QORMathCircle& operator=(const QORMathCircle&) noexcept = default;
  // Bad directions fire the debug hook qorzulerror and keep what Set left.
  QORMathCircle(const QORMathPoint& centre, const QORMathVector& d1, const QORMathVector& d2, double radius,
                double scale, double shift);
  ~QORMathCircle() override;

  const char* IsA() const override { return "QORMathCircle"; }
  unsigned int GetMathType() const override { return MathType; }

  // Radius, scale and shift are stored first; E_FAIL for a null or
  // non-orthogonal pair of directions, which are then kept with the centre.
  HRESULT Set(const QORMathPoint& centre, const QORMathVector& d1, const QORMathVector& d2, double radius,
              double scale, double shift);
  void SetScale(double s) { _Scale = s; }
  void SetShift(double s) { _Shift = s; }
  double GetRadius() const { return _Radius; }
  double GetScale() const { return _Scale; }
  double GetShift() const { return _Shift; }
  void GetCenter(QORMathPoint& c) const { c = _Center; }
  void GetDirections(QORMathVector& d1, QORMathVector& d2) const { d1 = _First, d2 = _Second; }

  double ConvertAngleToParam(double a) const { return (a - _Shift) / _Scale; }
  double ConvertParamToAngle(double t) const { return t * _Scale + _Shift; }
  QORMathPoint EvalPoint(double t) const;
  void EvalPoint(double t, QORMathPoint& p) const { p = EvalPoint(t); }
  // The second direction is negated.
  void ReverseDirection() { _Second = -_Second; }

  // The angle taken in [0, 2pi); false for the centre.
  bool Project(const QORMathPoint& p, double& t) const;
  bool Project(const QORMathPoint& p, QORMathPoint& q) const;
  bool Project(const QORMathPoint& p, QORMathPoint& q, double tolerance) const;
  // Distance to the circle within [tMin, tMax] and its parameter.
  double DistanceMin(QORMathPoint& p, double tMin, double tMax, double& t) const;
  // Parameters (at most 2 written) of p on the arc within tolerance.
  int GetParam(const QORMathPoint& p, double tMin, double tMax, double tolerance, const QORTolerance& tol,
               double* params) const;
  int GetParam(const QORMathPoint& p, double* params, double tolerance, double tMin, double tMax) const;

  // At most two pairs (other's parameter first) are written.
  int Intersect(const QORMathCircle& other, double minOther, double maxOther, double minThis, double maxThis,
                double tolerance, double* tOther, double* tThis) const;
  int Intersect(const QORMathLine& line, double minLine, double maxLine, double minThis, double maxThis,
                double tolerance, const QORTolerance& tol, double* tLine, double* tThis) const;
  int Intersect(const QORMathLine& line, double minLine, double maxLine, double minThis, double maxThis,
                double tolerance, double* tLine, double* tThis) const;

  // Text form: the centre, the radius and the two directions, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  double Period() const;
  // The parameter of the direction (x, y) in the circle's frame.
  double ParamOfAngle(double x, double y) const;

  QORMathVector _First, _Second;
  QORMathPoint _Center;
  double _Radius, _Scale, _Shift;
};

QOR_API int Intersect(const QORMathCircle& C1, const QORMathCircle& C2, double min1, double max1, double min2,
                      double max2, double tolerance, double* t1, double* t2);
QOR_API int Intersect(const QORMathLine& L, const QORMathCircle& C, double minL, double maxL, double minC,
                      double maxC, double tolerance, double* tL, double* tC);

#endif
