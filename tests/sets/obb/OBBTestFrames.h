// Random direct orthonormal frames for the oriented-box tests.
#ifndef QOR_tests_sets_obb_OBBTestFrames_h
#define QOR_tests_sets_obb_OBBTestFrames_h

#include <random>

#include "QORMathematics/QORMathPoint.h"

namespace obbtest {

inline void RandomFrame(std::mt19937_64& rng, QORMathVector f[3]) {
  std::normal_distribution<double> n;
  QORMathVector u(n(rng), n(rng), n(rng)), v(n(rng), n(rng), n(rng));
  u.Normalize();
  QORMathVector w = u ^ v;
  w.Normalize();
  f[0] = u, f[1] = w ^ u, f[2] = w;
}

}  // namespace obbtest

#endif
