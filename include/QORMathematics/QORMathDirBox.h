// Cone of unit directions: an axis and a half-angle, grown direction by
// direction or by union and tested for containment and overlap, the way
// QORMathBox bounds points. Plain value, no virtual table.
#ifndef QORMathematics_QORMathDirBox_h
#define QORMathematics_QORMathDirBox_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"

class QOR_API QORMathDirBox {
 public:
  // Axis (0, 0, 1), half-angle 0, empty.
  QORMathDirBox() : _Axis(0.0, 0.0, 1.0) {}
  // A copy of an empty cone is the default cone.
  QORMathDirBox(const QORMathDirBox& c) : _Axis(0.0, 0.0, 1.0) {
    if (!c._Empty) _Axis = c._Axis, _HalfAngle = c._HalfAngle, _Empty = 0;
  }
  // Copies every field, those of an empty cone included.
  QORMathDirBox& operator=(const QORMathDirBox&) = default;
  // Defined; the angle (radians) is stored unchanged.
  QORMathDirBox(const QORMathDirection& axis, double halfAngle) : _Axis(axis), _HalfAngle(halfAngle), _Empty(0) {}

  unsigned char IsEmpty() const { return _Empty != 0; }
  // Axis and angle stay.
  void SetToEmpty() { _Empty = 1; }

  QORMathDirection GetPosition() const { return _Axis; }
  void GetPosition(QORMathDirection& d) const { d = _Axis; }
  double GetSize() const { return _HalfAngle; }
  // An empty cone also gets half-angle 0 and becomes defined.
  void SetPosition(const QORMathDirection& d);
  // Clamped to [0, pi]; an empty cone also gets the axis (0, 0, 1) and
  // becomes defined.
  void SetSize(double a);

  void AddInside(const QORMathDirection& d);
  // All three are false for an empty cone (the argument cone's own flag is
  // not looked at by the cone containment).
  unsigned char IsContaining(const QORMathDirection& d) const;
  unsigned char IsContaining(const QORMathDirBox& c) const;
  unsigned char IsIntersecting(const QORMathDirBox& c) const;
  // this may be a or b.
  void SetToUnion(const QORMathDirBox& a, const QORMathDirBox& b);

  void Dump(std::ostream* s = nullptr) const;

 private:
  QORMathDirection _Axis;
  double _HalfAngle = 0.0;
  short _Empty = 1;
};

// One line, no end of line.
QOR_API std::ostream& operator<<(std::ostream& s, const QORMathDirBox& c);

#endif
