// Child-process scenarios of the curves: the load-time switches of the
// circle intersections and of the Euler tools.
#include <cmath>
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORMathCircle.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathTransfoTools.h"

// The point at angle -0.1 of the unit circle against the arc [0, 1].
QOR_HOST_SCENARIO(curves_circle_nearer_end) {
  const QORMathCircle C;
  const QORMathLine L(QORMathPoint(std::cos(-0.1), std::sin(-0.1), -1), QORMathVector(0, 0, 1));
  double tl[2], tc[2];
  const int n = C.Intersect(L, -5, 5, 0, 1, 0.2, tl, tc);
  std::printf("count=%d", n);
  if (n == 1) std::printf(" circle=%.17g", tc[0]);
  std::printf("\n");
  return 0;
}

// A matrix whose M20 is rounded just past -1: the pitch clamp decides
// whether the pitch is exactly pi/2 or NaN-free arcsine.
QOR_HOST_SCENARIO(curves_ypr_clamp) {
  const QORMathTransformation T(QORMath3x3Matrix(0, 0, 1, 0, 1, 0, -1.0000000000000002, 0, 0), QORMathVector());
  double x, y, z, yaw, pitch, roll;
  FromQORMathToYPR(T, &x, &y, &z, &yaw, &pitch, &roll, 1e-9);
  std::printf("pitch=%s\n", std::isnan(pitch) ? "nan" : pitch == 1.5707963267948966 ? "halfpi" : "other");
  return 0;
}

