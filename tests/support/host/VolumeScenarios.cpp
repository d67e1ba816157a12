// Scenarios of the planar oriented box, whose switch is read once at load.
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORMathOBB2D.h"

// The fit of (-2, 0), (2, 0), (0, -1), (0, 1).
QOR_HOST_SCENARIO(obb2d_fit) {
  const QORMathPoint2D pts[4] = {{-2, 0}, {2, 0}, {0, -1}, {0, 1}};
  QORMathOBB2D b;
  const int rc = b.DefineOBB(pts, 4);
  std::printf("rc=%d U=(%g,%g) V=(%g,%g) D=(%g,%g)\n", rc, b.UDir().GetX() + 0.0, b.UDir().GetY() + 0.0,
              b.VDir().GetX() + 0.0, b.VDir().GetY() + 0.0, b.BoxDiagonal().GetX(), b.BoxDiagonal().GetY());
  return 0;
}
