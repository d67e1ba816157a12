// Parameterised plane: the point at (u, v) is origin + u.first + v.second and
// the normal is first x second.
#ifndef QORMathematics_QORMathPlane_h
#define QORMathematics_QORMathPlane_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint.h"

class QORMathBox;
class QORMathLine;

// 0 the XY plane, 1 the YZ plane, 2 the ZX plane.
enum QORCanonicalPlane : int { QORCanonicalPlane_XY = 0, QORCanonicalPlane_YZ = 1, QORCanonicalPlane_ZX = 2 };

class QOR_API QORMathPlane {
 public:
  constexpr QORMathPlane() : _First(1.0, 0.0, 0.0), _Second(0.0, 1.0, 0.0), _Origin(0.0, 0.0, 0.0) {}
  constexpr QORMathPlane(const QORMathPlane&) = default;
  QORMathPlane& operator=(const QORMathPlane&) = default;
  // Any other value than 0, 1, 2 gives all nine values 0.
  constexpr explicit QORMathPlane(QORCanonicalPlane c)
      : _First(c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0),
        _Second(c == 2 ? 1.0 : 0.0, c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0),
        _Origin(0.0, 0.0, 0.0) {}
  // Raise QORMathInputError 0x20003 when the directions make no plane.
  QORMathPlane(const QORMathPoint& p1, const QORMathPoint& p2, const QORMathPoint& p3);
  QORMathPlane(const QORMathPoint& p, const QORMathVector& u, const QORMathVector& v);
  // Directions chosen so that first x second is n normalised (a null n gives
  // null directions).
  QORMathPlane(const QORMathPoint& p, const QORMathVector& n);

  // E_FAIL with the origin replaced and the directions unchanged.
  HRESULT Set(const QORMathPoint& p1, const QORMathPoint& p2, const QORMathPoint& p3);
  HRESULT Set(const QORMathPoint& p, const QORMathVector& u, const QORMathVector& v);
  // The origin is kept; E_FAIL with nothing changed.
  HRESULT SetVectors(const QORMathVector& u, const QORMathVector& v);
  // Raises 0x20003 when SetVectors fails.
  bool SetDirections(const QORMathVector& u, const QORMathVector& v);
  void SetOrigin(const QORMathPoint& o) { _Origin = o; }

  QORMathPoint GetOrigin() const { return _Origin; }
  void GetOrigin(QORMathPoint& o) const { o = _Origin; }
  void GetDirections(QORMathVector& first, QORMathVector& second) const { first = _First, second = _Second; }
  void GetFirstDirection(QORMathVector& d) const { d = _First; }
  void GetSecondDirection(QORMathVector& d) const { d = _Second; }
  QORMathDirection GetFirstDirection() const { return QORMathDirection(_First); }
  QORMathDirection GetSecondDirection() const { return QORMathDirection(_Second); }
  // Not normalised.
  void GetNormal(QORMathVector& n) const { n = _First ^ _Second; }
  QORMathDirection GetNormal() const { return QORMathDirection(_First ^ _Second); }

  QORMathPoint EvalPoint(double u, double v) const { return _Origin + u * _First + v * _Second; }
  void EvalPoint(double u, double v, QORMathPoint& p) const { p = EvalPoint(u, v); }
  void Project(const QORMathPoint& p, double& u, double& v) const;
  void Project(const QORMathPoint& p, QORMathPoint& q) const;
  // Measured along the unnormalised normal.
  double DistanceTo(const QORMathPoint& p) const;

  // 0 parallel planes, 1 a line, 2 the same plane (line then the default).
  int Intersect(const QORMathPlane& other, QORMathLine& line) const;
  // 0 none, 1 one point (t on the line, (u, v) on the plane), 2 the line lies
  // in the plane.
  int Intersect(const QORMathLine& line, double& t, double& u, double& v, double tolerance) const;
  int Cross(const QORMathBox& box) const;

  // Text form: the origin and the two directions, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  QORMathVector _First, _Second;
  QORMathPoint _Origin;
};

// One line "(Origin=( x=.. ), FirstDir=( dx=.. ), SecondDir=( dx=.. ))".
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathPlane& P);

QOR_API double Distance(const QORMathPoint& p, const QORMathPlane& P);
QOR_API int Intersect(const QORMathPlane& P1, const QORMathPlane& P2, QORMathLine& line);
// a the line parameter, b and c the plane coordinates.
QOR_API int Intersect(const QORMathLine& L, const QORMathPlane& P, double& a, double& b, double& c,
                      double tolerance);
// a and b the plane coordinates, c the line parameter.
QOR_API int Intersect(const QORMathPlane& P, const QORMathLine& L, double& a, double& b, double& c,
                      double tolerance);
QOR_API QORMathPoint Projection(const QORMathPoint& p, const QORMathPlane& P);
QOR_API void Projection(const QORMathPoint& p, const QORMathPlane& P, double& u, double& v);

// The canonical planes at the origin: XY, YZ and ZX.
extern QOR_API const QORMathPlane QORMathOIJ;
extern QOR_API const QORMathPlane QORMathOJK;
extern QOR_API const QORMathPlane QORMathOKI;

#endif
