// Child-process scenarios of the geometric primitives: behaviour fixed once
// per process (environment, check levels, session scale).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORMathCubicSolver.h"
#include "QORMathematics/QORNonScaledTolerance.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULSessionScale.h"

// args: "caller" value | "plain"; prints the scale and how it was resolved.
QOR_HOST_SCENARIO(primitives_session_scale) {
  double s;
  if (!args.empty() && args[0] == "caller")
    s = QORZULSessionScale::GetInternalSessionScale(1, std::strtod(args.at(1).c_str(), nullptr));
  else
    s = QORZULSessionScale::GetSessionScale();
  std::printf("scale=%.17g state=%u big=%d\n", s, QORZULSessionScale::GetResolutionState(), IsZULBigScaleOn_Activated());
  if (args.size() > 2 && args[2] == "reset") {
    // A stale count changes nothing; the current one forgets the resolution.
    QORZULSessionScale::SetTryAutoScaleOnFirstData();
    const unsigned n = QORZULSessionScale::GetCallCount();
    std::printf("stale=%d", QORZULSessionScale::RiskyResetSessionScale(n + 1));
    std::printf(" current=%d", QORZULSessionScale::RiskyResetSessionScale(n));
    const double again = QORZULSessionScale::GetInternalSessionScale(1, 0.01);
    std::printf(" again=%.17g state=%u\n", again, QORZULSessionScale::GetResolutionState());
  }
  return 0;
}

// Reads a checked threshold of a fresh unowned tolerance; exit 3 when raised.
QOR_HOST_SCENARIO(primitives_checked_read) {
  std::printf("level=%d\n", IsZULQORToleranceError_Activated());
  std::fflush(stdout);
  QORTolerance t;
  try {
    const double s = t.GetScale();
    std::printf("scale=%g\n", s);
  } catch (...) {
    std::printf("raised\n");
    return 3;
  }
  const QORTolerance* owned = GetIsolatedScaledQORTolerance(3);
  std::printf("owned=%g needed=%d\n", owned->GetScale(), QORTolerance_IsScaleNeeded(nullptr));
  return 0;
}

// Asks for the tolerance of a category; reaching the end means it was allowed.
QOR_HOST_SCENARIO(primitives_category_tolerance) {
  const QORTolerance* t = GetIsolatedScaledQORTolerance(std::atoi(args.at(0).c_str()));
  std::printf("scale=%g\n", t->GetScale());
  return 0;
}

// Modifies the default tolerance through a copy's assignment target: the
// default itself may never change.
QOR_HOST_SCENARIO(primitives_modify_default) {
  QORTolerance& d = const_cast<QORTolerance&>(QORGetDefaultTolerance());
  d.SetScale(1.0);  // same scale and category: no guard
  std::printf("same scale ok\n");
  std::fflush(stdout);
  d.SetScale(100.0);
  return 0;
}

// args: which function ("epsg" or "hardtol"); exit 3 when it raised.
QOR_HOST_SCENARIO(primitives_nstol) {
  try {
    const double v = args.at(0) == "hardtol" ? QORHardTol(0.001) : QORFunctionEpsg();
    std::printf("value=%g total=%d\n", v, QORTrackNSTOLSummary(0));
  } catch (...) {
    std::printf("raised total=%d\n", QORTrackNSTOLSummary(0));
    return 3;
  }
  return 0;
}

// A cubic about 10 whose reduced discriminant 2e-15 lies inside the default
// band (the rounding scale of its terms) and outside the R^2-relative one:
// three roots (double root form) with the default band, one without.
QOR_HOST_SCENARIO(primitives_solver_mode) {
  const double t = 10.0, Q = -0.01, R = std::sqrt(1e-6 + 2e-15);
  int count = 0;
  double roots[3];
  Solver(1.0, -3.0 * t, 3.0 * t * t + 3.0 * Q, -t * t * t - 3.0 * Q * t - 2.0 * R, count, roots);
  std::printf("count=%d\n", count);
  return 0;
}

// The garbage pass synchronises the session level with the harness level.
QOR_HOST_SCENARIO(primitives_tolerance_debug) {
  std::printf("before level=%d\n", QORGetDefaultTolerance().GetCheckLevel());
  QORToleranceDebug(0);
  std::printf("after level=%d owned=%d\n", QORGetDefaultTolerance().GetCheckLevel(),
              GetIsolatedScaledQORTolerance(3)->GetOwner() != nullptr);
  return 0;
}
