// A frame of 3D space: an origin and three unit directions (it may be
// left-handed: the third direction follows the side of the third vector given).
#ifndef QORMathematics_QORMathAxis_h
#define QORMathematics_QORMathAxis_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint.h"

class QORMath3x3Matrix;

class QOR_API QORMathAxis {
 public:
  // The canonical frame.
  constexpr QORMathAxis()
      : _First(1.0, 0.0, 0.0), _Second(0.0, 1.0, 0.0), _Third(0.0, 0.0, 1.0), _Origin(0.0, 0.0, 0.0) {}
  constexpr QORMathAxis(const QORMathAxis&) = default;
  QORMathAxis& operator=(const QORMathAxis&) = default;
  // Canonical directions at o.
  explicit QORMathAxis(const QORMathPoint& o)
      : _First(1.0, 0.0, 0.0), _Second(0.0, 1.0, 0.0), _Third(0.0, 0.0, 1.0), _Origin(o) {}
  // Three null vectors give the canonical directions; vectors that make no
  // frame raise QORMathInputError 0x20003.
  QORMathAxis(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v, const QORMathVector& w);
  // Third vector K.
  QORMathAxis(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v);
  // Second vector J, third K.
  QORMathAxis(const QORMathPoint& o, const QORMathVector& u);

  // S_OK, or E_FAIL with the directions unchanged.
  HRESULT SetVectors(const QORMathVector& u, const QORMathVector& v, const QORMathVector& w);
  HRESULT SetVectors(const QORMath3x3Matrix& m);
  bool SetDirections(const QORMathVector& u, const QORMathVector& v, const QORMathVector& w) {
    return SetVectors(u, v, w) == S_OK;
  }
  // The origin is replaced even when the vectors are refused.
  HRESULT Set(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v, const QORMathVector& w);
  HRESULT Set(const QORMathPoint& o, const QORMathVector& u, const QORMathVector& v);
  HRESULT Set(const QORMathPoint& o, const QORMathVector& u);
  HRESULT Set(const QORMathPoint& o, const QORMath3x3Matrix& m);
  void SetOrigin(const QORMathPoint& o) { _Origin = o; }

  QORMathPoint GetOrigin() const { return _Origin; }
  void GetOrigin(QORMathPoint& o) const { o = _Origin; }
  // Made unit by the direction rule.
  QORMathDirection GetFirstDirection() const { return QORMathDirection(_First); }
  QORMathDirection GetSecondDirection() const { return QORMathDirection(_Second); }
  QORMathDirection GetThirdDirection() const { return QORMathDirection(_Third); }
  // As stored.
  void GetFirstDirection(QORMathVector& d) const { d = _First; }
  void GetSecondDirection(QORMathVector& d) const { d = _Second; }
  void GetThirdDirection(QORMathVector& d) const { d = _Third; }
  void GetDirections(QORMathVector& d1, QORMathVector& d2, QORMathVector& d3) const {
    d1 = _First, d2 = _Second, d3 = _Third;
  }
  // The directions as columns (classified).
  void GetDirections(QORMath3x3Matrix& m) const;

  // Text form: the origin and the three directions, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  friend class QORMathTools;
  QORMathVector _First, _Second, _Third;
  QORMathPoint _Origin;
};

// The canonical frame.
extern QOR_API const QORMathAxis QORMathOIJK;

#endif
