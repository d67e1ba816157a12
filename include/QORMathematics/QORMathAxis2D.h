// The planar frame: an origin and two orthonormal directions that keep the
// orientation of the vectors they were made from.
#ifndef QORMathematics_QORMathAxis2D_h
#define QORMathematics_QORMathAxis2D_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint2D.h"

class QOR_API QORMathAxis2D {
 public:
  constexpr QORMathAxis2D() : _U(1.0, 0.0), _V(0.0, 1.0), _O(0.0, 0.0) {}
  constexpr QORMathAxis2D(const QORMathAxis2D&) = default;
  QORMathAxis2D& operator=(const QORMathAxis2D&) = default;
  // Every field 0, then Set; a failure leaves null directions, unreported.
  QORMathAxis2D(const QORMathPoint2D& O, const QORMathVector2D& u, const QORMathVector2D& v);

  // S_OK, or E_FAIL with the directions unchanged when u and v are parallel;
  // the origin is written in both cases.
  HRESULT Set(const QORMathPoint2D& O, const QORMathVector2D& u, const QORMathVector2D& v);
  unsigned char SetDirections(const QORMathVector2D& u, const QORMathVector2D& v);
  void SetOrigin(const QORMathPoint2D& O) { _O = O; }

  QORMathPoint2D GetOrigin() const { return _O; }
  void GetOrigin(QORMathPoint2D& O) const { O = _O; }
  QORMathDirection2D GetFirstDirection() const { return QORMathDirection2D(_U); }
  QORMathDirection2D GetSecondDirection() const { return QORMathDirection2D(_V); }
  void GetFirstDirection(QORMathVector2D& u) const { u = _U; }
  void GetSecondDirection(QORMathVector2D& v) const { v = _V; }
  void GetDirections(QORMathVector2D& u, QORMathVector2D& v) const { u = _U, v = _V; }

  // Text form: the origin and the two directions, labelled; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  QORMathVector2D _U, _V;
  QORMathPoint2D _O;
};

#endif
