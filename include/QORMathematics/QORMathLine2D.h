// The planar line: origin, unit direction and the scale that sets its
// parametrisation (the point of parameter t is o + (t.s).d).
#ifndef QORMathematics_QORMathLine2D_h
#define QORMathematics_QORMathLine2D_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint2D.h"

class QOR_API QORMathLine2D {
 public:
  constexpr QORMathLine2D() : _D(1.0, 0.0), _O(0.0, 0.0), _Scale(1.0) {}
  constexpr QORMathLine2D(const QORMathLine2D&) = default;
  QORMathLine2D& operator=(const QORMathLine2D&) = default;
  QORMathLine2D(const QORMathPoint2D& o, const QORMathDirection2D& d);
  // These two raise NulValue when the points coincide or the vector is null.
  QORMathLine2D(const QORMathPoint2D& p1, const QORMathPoint2D& p2);
  QORMathLine2D(const QORMathPoint2D& o, const QORMathVector2D& v);

  // The origin is written first, also on failure.
  HRESULT Set(const QORMathPoint2D& p1, const QORMathPoint2D& p2);
  HRESULT Set(const QORMathPoint2D& o, const QORMathVector2D& v);
  HRESULT SetVector(const QORMathVector2D& v);
  HRESULT SetLineDirection(const QORMathVector2D& v) { return SetVector(v); }
  unsigned char SetDirection(const QORMathVector2D& v);
  void SetDirection(const QORMathDirection2D& d) { _D = QORMathVector2D(d.GetX(), d.GetY()); }
  // A negative length reverses the direction; 0 or NaN leaves the line as it is.
  unsigned char SetScale(double L);
  HRESULT SetLineLength(double L) { return SetScale(L) ? S_OK : E_FAIL; }
  void SetLength(double L);
  void SetOrigin(const QORMathPoint2D& o) { _O = o; }

  QORMathDirection2D GetDirection() const { return QORMathDirection2D(_D); }
  void GetDirection(QORMathVector2D& d) const { d = _D; }
  QORMathPoint2D GetOrigin() const { return _O; }
  void GetOrigin(QORMathPoint2D& o) const { o = _O; }
  double GetScale() const { return _Scale; }
  double GetLength() const { return _Scale; }

  QORMathPoint2D EvalPoint(double t) const { return _O + (t * _Scale) * _D; }
  void EvalPoint(double t, QORMathPoint2D& p) const { p = EvalPoint(t); }
  void Project(const QORMathPoint2D& p, double& t) const { t = ((p - _O) * _D) / _Scale; }
  void Project(const QORMathPoint2D& p, QORMathPoint2D& foot) const { foot = _O + ((p - _O) * _D) * _D; }
  double DistanceTo(const QORMathPoint2D& p) const;
  // 0 parallel, 1 crossing (u on other, t on this line), 2 the same line.
  int Intersect(const QORMathLine2D& other, double& u, double& t) const;

  // Text form: the origin and the direction, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  HRESULT SetFromVector(const QORMathVector2D& w);
  QORMathVector2D _D;
  QORMathPoint2D _O;
  double _Scale;
};

QOR_API double Distance(const QORMathPoint2D& p, const QORMathLine2D& L);
QOR_API QORMathPoint2D Projection(const QORMathPoint2D& p, const QORMathLine2D& L);
QOR_API double Projection(const QORMathPoint2D& p, const QORMathLine2D& L, double& t);
// t1 is the parameter on L1, t2 on L2.
QOR_API int Intersect(const QORMathLine2D& L1, const QORMathLine2D& L2, double& t1, double& t2);

#endif
