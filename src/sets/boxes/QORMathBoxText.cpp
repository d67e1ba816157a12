// Text forms of the box and of the cone of directions, on the primitives'
// shared dump helpers.
#include <ostream>

#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathDirBox.h"
#include "primitives/text/QORMathText.h"

void QORMathBox::Dump(std::ostream* os) const {
  std::ostream& s = qor::text::Out(os);
  if (_Empty) {
    s << " *** Empty QORMathBox *** " << std::endl;
    return;
  }
  qor::text::Labelled(s, "Low  corner= ", _Low.GetX(), _Low.GetY(), _Low.GetZ());
  qor::text::Labelled(s, "High corner= ", _High.GetX(), _High.GetY(), _High.GetZ());
}

// Writes one line without an end of line; a box over 0 to 1, 0 to 2 and 0 to 3 gives
// (0<x<1,0<y<2,0<z<3) with a blank on either side. Emptiness is tested first because an empty box
// has no limits to ask for.
std::ostream& operator<<(std::ostream& os, const QORMathBox& b) {
  if (b.IsEmpty()) return os << " ( QORMathBox is empty ) ";
  double x0, x1, y0, y1, z0, z1;
  b.GetLimits(x0, x1, y0, y1, z0, z1);
  return os << " (" << x0 << "<x<" << x1 << "," << y0 << "<y<" << y1 << "," << z0 << "<z<" << z1 << ") ";
}

void QORMathDirBox::Dump(std::ostream* os) const {
  std::ostream& s = qor::text::Out(os);
  if (_Empty) {
    s << " *** Empty QORMathDirBox *** " << std::endl;
    return;
  }
  qor::text::Labelled(s, "Direction  = ", _Axis.GetX(), _Axis.GetY(), _Axis.GetZ());
  s << "Half angle = " << _HalfAngle << " radians" << std::endl;
}

// Prints the cone as the condition a direction must meet. The number inside cos( ) is what GetSize
// returns, not its cosine, so a size of 0.5 reads cos(0.5).
std::ostream& operator<<(std::ostream& os, const QORMathDirBox& c) {
  if (c.IsEmpty()) return os << "(QORMathDirBox is empty)";
  const QORMathVector axis = c.GetPosition();
  return os << "{ QORMathDirection Dir / Dir*" << axis << " > cos(" << c.GetSize() << ") }";
}
