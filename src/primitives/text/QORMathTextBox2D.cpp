// Text forms of the 2D box.
#include "QORMathematics/QORMathBox2D.h"
#include "primitives/text/QORMathText.h"

void QORMathBox2D::Dump(std::ostream* os) const {
  std::ostream& s = qor::text::Out(os);
  // Tested first, so an empty box prints a marker and not its stored corner values.
  if (_Empty) {
    s << " *** Empty QORMathBox2D *** " << std::endl;
    return;
  }
  qor::text::Labelled(s, "Low  corner= ", _xmin, _ymin);
  qor::text::Labelled(s, "High corner= ", _xmax, _ymax);
}

std::ostream& operator<<(std::ostream& os, const QORMathBox2D& b) {
  if (b.IsEmpty()) return os << " ( QORMathBox2D is empty ) ";
  // The extremities come as an x pair then a y pair: x from 0 to 2 and y from 1 to 3 prints
  // (0<x<2,1<y<3).
  double xmin, xmax, ymin, ymax;
  b.GetExtremities(xmin, xmax, ymin, ymax);
  return os << " (" << xmin << "<x<" << xmax << "," << ymin << "<y<" << ymax << ") ";
}
