// Text forms of the 3D matrices, frames, transformations, curves and planes.
#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathCircle.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathQuaternion.h"
#include "QORMathematics/QORMathTransformation.h"
#include "primitives/text/QORMathText.h"

using qor::text::Out;

namespace {
// Unpacks the coordinates for the shared row layout, so points, vectors and directions that
// convert to QORMathCoord3D print alike.
void Labelled(std::ostream& s, const char* label, const QORMathCoord3D& c) {
  qor::text::Labelled(s, label, c.GetX(), c.GetY(), c.GetZ());
}
}  // namespace

void QORMath3x3Matrix::Dump(std::ostream* os) const {
  // Row-major order is required by MatrixRows: a21 sits at index 1 * 3 + 0 = 3.
  const double a[9] = {a11, a12, a13, a21, a22, a23, a31, a32, a33};
  qor::text::MatrixRows(Out(os), a, 3);
}

void QORMathQuaternion::Dump(std::ostream* os) const {
  std::ostream& out = Out(os);
  // One guard spans the whole line, so all four numbers share the same column width and the
  // caller's flags return after the last one. The scalar part s is written last, after x, y and z.
  qor::text::Aligned a(out);
  out << "Q = [( ";
  a.Number(x) << ",  ";
  a.Number(y) << " , ";
  a.Number(z) << " ), ";
  a.Number(s) << "]" << std::endl;
}

void QORMathAxis::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  Labelled(s, "Origin    = ", _Origin);
  Labelled(s, "FirstDir  = ", _First);
  Labelled(s, "SecondDir = ", _Second);
  Labelled(s, "ThirdDir  = ", _Third);
}

void QORMathPlane::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  Labelled(s, "Origin    = ", _Origin);
  Labelled(s, "FirstDir  = ", _First);
  Labelled(s, "SecondDir = ", _Second);
}

// The nested operators supply the inner text, so the origin shows x, y, z labels and the
// directions dx, dy, dz, all on one open line.
std::ostream& operator<<(std::ostream& os, const QORMathPlane& P) {
  QORMathPoint o;
  QORMathVector u, v;
  P.GetOrigin(o);
  P.GetDirections(u, v);
  return os << "(Origin=" << o << ", FirstDir=" << u << ", SecondDir=" << v << ")";
}

void QORMathLine::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  Labelled(s, "Origin    = ", _Origin);
  Labelled(s, "Direction = ", _Direction);
}

void QORMathCircle::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  Labelled(s, "Center    = ", _Center);
  // The radius is written outside the aligned columns, in the stream's own format, which the
  // previous row has already restored.
  s << "Radius    = " << _Radius << std::endl;
  Labelled(s, "FirstDir  = ", _First);
  Labelled(s, "SecondDir = ", _Second);
}

void QORMathTransformation::Dump(std::ostream* os) const {
  std::ostream& s = Out(os);
  s << "Matrix    = " << std::endl;
  // Passing the resolved stream keeps label, matrix and vector together.
  _Matrix.Dump(&s);
  Labelled(s, "Vector    = ", _Vector);
}
