// Text forms of 3D points, vectors and directions.
#include "QORMathematics/QORMathPoint.h"

#include "primitives/text/QORMathText.h"

// Meant for a line of its own: Row aligns the columns and ends the line.
void QORMathPoint::Dump(std::ostream* os) const { qor::text::Row(qor::text::Out(os), x, y, z); }

void QORMathVector::Dump(std::ostream* os) const { qor::text::Row(qor::text::Out(os), x, y, z); }

std::ostream& operator<<(std::ostream& os, const QORMathPoint& p) {
  return os << "( x=" << p.GetX() << ", y=" << p.GetY() << ", z=" << p.GetZ() << " )";
}

// The dx, dy, dz labels tell a vector from a point in a trace; the line stays open for further
// text.
std::ostream& operator<<(std::ostream& os, const QORMathVector& v) {
  return os << "( dx=" << v.GetX() << ", dy=" << v.GetY() << ", dz=" << v.GetZ() << " )";
}
