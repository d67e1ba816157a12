/*
 * Keeps a cone of directions as an axis and a half angle, or as empty, and grows, tests and merges
 * such cones. Containment compares cosines, which fall as the angle grows from 0 to pi, with a
 * small tolerance in favour of containment. AddInside leaves the cone alone for a direction
 * already inside and otherwise calls SetToUnion with a cone of half angle 0.
 */
#include "QORMathematics/QORMathDirBox.h"

#include <cmath>

#include "QORMathematics/QORMathConstants.h"
#include "primitives/QORPrimitivesThresholds.h"

void QORMathDirBox::SetPosition(const QORMathDirection& d) {
  _Axis = d;
  if (_Empty) _HalfAngle = 0.0, _Empty = 0;
}

// An empty cone takes the z axis here and half angle 0 in SetPosition, so the two setters can be
// called in either order.
void QORMathDirBox::SetSize(double a) {
  _HalfAngle = a < 0.0 ? 0.0 : (a > QORPI ? QORPI : a);
  if (_Empty) _Axis = QORMathDirection(0.0, 0.0, 1.0), _Empty = 0;
}

void QORMathDirBox::AddInside(const QORMathDirection& d) {
  if (_Empty) {
    _Axis = d, _HalfAngle = 0.0, _Empty = 0;
    return;
  }
  if (std::cos(_HalfAngle) - qor::prim::EpsgRel() > d * _Axis) SetToUnion(*this, QORMathDirBox(d, 0.0));
}

unsigned char QORMathDirBox::IsContaining(const QORMathDirection& d) const {
  if (_Empty) return 0;
  return d * _Axis > std::cos(_HalfAngle) - qor::prim::EpsgRel();
}

unsigned char QORMathDirBox::IsContaining(const QORMathDirBox& c) const {
  if (_Empty) return 0;
  const double limit = std::cos(_HalfAngle) - qor::prim::EpsgRel();
  const double theta = _Axis.GetAngleTo(c._Axis);
  return c._Axis * _Axis > limit && std::cos(theta + c._HalfAngle) > limit;
}

unsigned char QORMathDirBox::IsIntersecting(const QORMathDirBox& c) const {
  if (_Empty || c._Empty) return 0;
  return _Axis.GetAngleTo(c._Axis) < _HalfAngle + c._HalfAngle + qor::prim::EpsgRel();
}

void QORMathDirBox::SetToUnion(const QORMathDirBox& a, const QORMathDirBox& b) {
  if (a._Empty) {
    *this = b;
    return;
  }
  if (b._Empty) {
    *this = a;
    return;
  }
  const double e = qor::prim::EpsgRel();
  // Axes and angles are copied because the result may be one of the operands, as in AddInside.
  const QORMathDirection ua = a._Axis, ub = b._Axis;
  const double aa = a._HalfAngle, ab = b._HalfAngle;
  const QORMathVector n = ua ^ ub;
  QORMathDirection axis = ua;
  double half;
  if (n.SquareNorm() < qor::prim::SquareEpsgRel()) {
    // Axes in line: the wider cone holds the other if they agree, and opposite axes give the full
    // cone.
    half = ua * ub > 0.0 ? (aa > ab ? aa : ab) : QORPI;
  } else {
    // The generator of each cone farthest from the other, in the plane of
    // the two axes.
    const QORMathDirection p(ua ^ n), q(n ^ ub);
    const QORMathVector a1 = std::cos(aa) * ua + std::sin(aa) * p;
    const QORMathVector b1 = std::cos(ab) * ub + std::sin(ab) * q;
    const bool inB = ub * a1 > std::cos(ab) - e;
    const bool inA = ua * b1 > std::cos(aa) - e;
    if (inB && inA) {
      half = QORPI;
    } else if (inB) {
      axis = ub, half = ab;
    } else if (inA) {
      half = aa;
    } else {
      // Half the turn from a1 to b1 about n. Axes 90 degrees apart with half angles of 10 put them
      // at -10 and 100, so h is 55.
      const double h = 0.5 * a1.GetAngleTo(b1, n);
      half = h;
      if (h < QORPIBY2 - e) {
        axis = QORMathDirection(a1 + b1);
      } else if (h > QORPIBY2 + e) {
        // Past a half turn the sum points away from the cone, hence the sign.
        axis = QORMathDirection(-QORMathDirection(a1 + b1));
        if (h > QORPI) half = QORPI;
      } else {
        // a1 and b1 nearly opposite: their sum has no reliable direction.
        axis = QORMathDirection(n ^ a1);
        half = h + e;
      }
    }
  }
  _Axis = axis, _HalfAngle = half, _Empty = 0;
}
