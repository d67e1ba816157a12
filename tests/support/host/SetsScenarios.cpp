// Scenarios of the oriented boxes, whose switches are read once at load.
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORMathOBBBase.h"

namespace {

void Print(const char* name, const QORMathVector& v) { std::printf("%s=(%g,%g,%g)\n", name, v.GetX() + 0.0, v.GetY() + 0.0, v.GetZ() + 0.0); }

}  // namespace

// The canonical box from six doubles, traced in the process mode.
QOR_HOST_SCENARIO(obb_trace) {
  const QORMathOBBBase b(0.0, 2.0, 0.0, 4.0, 0.0, 6.0);
  b.Volume();
  return 0;
}

// The fit of the six points (+-100, 0, 0), (0, +-1, 0), (0, 0, +-1).
QOR_HOST_SCENARIO(obb_fit) {
  const QORMathPoint dominant[6] = {{100, 0, 0}, {-100, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const QORMathOBBBase b(dominant, 6);
  Print("U", b.UDir()), Print("V", b.VDir()), Print("W", b.WDir());
  return 0;
}
