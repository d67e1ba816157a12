// Infinite straight line with a parameterisation: the point at t is
// origin + t.scale.direction, the direction kept unit.
#ifndef QORMathematics_QORMathLine_h
#define QORMathematics_QORMathLine_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathCurve.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathBox;

class QOR_API QORMathLine : public QORMathCurve {
 public:
  static constexpr unsigned int MathType = 0x3500003;

  QORMathLine() noexcept : _Direction(1.0, 0.0, 0.0), _Origin(0.0, 0.0, 0.0), _Scale(1.0) {}
  QORMathLine(const QORMathLine&) noexcept = default;
  QORMathLine& operator=(const QORMathLine&) noexcept = default;
  // Raise QORMathInputError 0x20004 for a null direction.
  QORMathLine(const QORMathPoint& p1, const QORMathPoint& p2);
  QORMathLine(const QORMathPoint& p, const QORMathVector& v);
  ~QORMathLine() override;

  const char* IsA() const override { return "QORMathLine"; }
  unsigned int GetMathType() const override { return MathType; }

  // E_FAIL for a null direction: the origin is replaced, direction and scale
  // are kept.
  HRESULT Set(const QORMathPoint& p1, const QORMathPoint& p2);
  HRESULT Set(const QORMathPoint& p, const QORMathVector& v);
  // Direction v normalised, scale |v|; E_FAIL for a null v, nothing changed.
  HRESULT SetLineDirection(const QORMathVector& v);
  HRESULT SetVector(const QORMathVector& v) { return SetLineDirection(v); }
  // Raises 0x20004 for a null v.
  bool SetDirection(const QORMathVector& v);
  void SetDirection(const QORMathDirection& d) { _Direction = d; }
  // A negative scale reverses the direction; a null one is refused.
  HRESULT SetLineScale(double s);
  HRESULT SetLineLength(double s) { return SetLineScale(s); }
  // Raise 0x20004 for a null scale.
  bool SetScale(double s);
  void SetLength(double s);
  void SetOrigin(const QORMathPoint& o) { _Origin = o; }

  QORMathDirection GetDirection() const { return QORMathDirection(_Direction); }
  void GetDirection(QORMathVector& d) const { d = _Direction; }
  QORMathPoint GetOrigin() const { return _Origin; }
  void GetOrigin(QORMathPoint& o) const { o = _Origin; }
  double GetScale() const { return _Scale; }
  double GetLength() const { return _Scale; }

  QORMathPoint EvalPoint(double t) const { return _Origin + (t * _Scale) * _Direction; }
  void EvalPoint(double t, QORMathPoint& p) const { p = EvalPoint(t); }
  void Project(const QORMathPoint& p, double& t) const;
  void Project(const QORMathPoint& p, QORMathPoint& q) const;
  // t = the projection parameter clamped to [tMin, tMax]; 1 when the line's
  // point at t lies closer to p than tolerance.
  int GetParam(const QORMathPoint& p, double* t, double tolerance, double tMin, double tMax) const;

  double SquareDistanceTo(const QORMathPoint& p) const;
  double DistanceTo(const QORMathPoint& p) const;
  // diagnostic: 1 crossing directions (t* the closest points), 0 parallel,
  // 2 the same line.
  double DistanceTo(const QORMathLine& other, double& tOther, double& tThis, int& diagnostic) const;
  // 1 when the closest points within the ranges lie closer than tolerance.
  int Intersect(const QORMathLine& other, double tMinOther, double tMaxOther, double tMinThis, double tMaxThis,
                double tolerance, double& tOther, double& tThis) const;

  // The old parameter t becomes 1 - t.
  void ReverseDirection();
  // Whether the infinite line meets the box.
  int Cross(const QORMathBox& box) const;

  // Text form: the origin and the direction, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  HRESULT SetFrom(const QORMathPoint& o, const QORMathVector& v, bool exactUnitKept);

  QORMathVector _Direction;
  QORMathPoint _Origin;
  double _Scale;
};

QOR_API double Distance(const QORMathPoint& p, const QORMathLine& L);
// t1 on L1, t2 on L2.
QOR_API double Distance(const QORMathLine& L1, const QORMathLine& L2, double& t1, double& t2, int& diagnostic);
QOR_API int Intersect(const QORMathLine& L1, const QORMathLine& L2, double min1, double max1, double min2,
                      double max2, double tolerance, double& t1, double& t2);
QOR_API QORMathPoint Projection(const QORMathPoint& p, const QORMathLine& L);
QOR_API void Projection(const QORMathPoint& p, const QORMathLine& L, double& t);

#endif
