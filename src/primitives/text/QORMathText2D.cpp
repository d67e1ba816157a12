// Text forms of the planar types.
#include "QORMathematics/QORMath2x2Matrix.h"
#include "QORMathematics/QORMathAxis2D.h"
#include "QORMathematics/QORMathCircleArc2D.h"
#include "QORMathematics/QORMathLine2D.h"
#include "QORMathematics/QORMathPoint2D.h"
#include "QORMathematics/QORMathTransformation2D.h"
#include "primitives/text/QORMathText.h"

using qor::text::Out;

// Row pads each number to precision + 8 columns, 14 at the default precision of 6, and ends the
// line.
void QORMathPoint2D::Dump(std::ostream* os) const { qor::text::Row(Out(os), x, y); }

void QORMathVector2D::Dump(std::ostream* os) const { qor::text::Row(Out(os), x, y); }

void QORMathDirection2D::Dump(std::ostream* os) const { qor::text::Row(Out(os), x, y); }

// Unlike Dump, this writes no padding and no end of line, so it can stand inside a longer message.
std::ostream& operator<<(std::ostream& os, const QORMathVector2D& v) {
  return os << "( X=" << v.GetX() << ", Y=" << v.GetY() << " )";
}

std::ostream& operator<<(std::ostream& os, const QORMathDirection2D& d) {
  return os << "( X=" << d.GetX() << ", Y=" << d.GetY() << " )";
}

void QORMath2x2Matrix::Dump(std::ostream* os) const {
  // MatrixRows reads element i * n + j, so the rows must follow one another: _a21 belongs at index
  // 2.
  const double a[4] = {_a11, _a12, _a21, _a22};
  qor::text::MatrixRows(Out(os), a, 2);
}

void QORMathAxis2D::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  qor::text::Labelled(s, "Origin    = ", _O.GetX(), _O.GetY());
  qor::text::Labelled(s, "FirstDir  = ", _U.GetX(), _U.GetY());
  qor::text::Labelled(s, "SecondDir = ", _V.GetX(), _V.GetY());
}

void QORMathLine2D::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  qor::text::Labelled(s, "Origin    = ", _O.GetX(), _O.GetY());
  qor::text::Labelled(s, "Direction = ", _D.GetX(), _D.GetY());
}

void QORMathTransformation2D::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  s << "Matrix    = " << std::endl;
  // The stream is already resolved, so the matrix rows follow their label there even when os was
  // null.
  _Matrix.Dump(&s);
  qor::text::Labelled(s, "Vector    = ", _Vector.GetX(), _Vector.GetY());
}

std::ostream& operator<<(std::ostream& os, const QORMathCircleArc2D& arc) {
  // The empty form leaves the line open, whereas the full form below ends it; the return also
  // keeps the getters from being called on an empty arc.
  if (arc.IsEmpty()) return os << "(QORMathCircleArc2D is empty)";
  const QORMathPoint2D c = arc.GetCenter();
  return os << "QORMathCircleArc2D = { Center=[" << c.GetX() << "," << c.GetY() << "]"
            << ", Radius=" << arc.GetRadius() << ", Start Angle=" << arc.GetStartAngle()
            << ", End Angle=" << arc.GetEndAngle() << " }" << std::endl;
}
