// Helpers shared by the tests of the point sets and grids.
#ifndef QOR_tests_sets_PointsTestSupport_h
#define QOR_tests_sets_PointsTestSupport_h

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORMathPoint.h"
#include "RaisedError.h"

namespace qortest {

// The code and string parameters of the input error raised by call; 0 when none.
template <class F>
inline std::pair<uint32_t, std::vector<std::string>> InputError(F call) {
  return qortest::RaisedError<QORMathInputError::ThrowSmartPtr>(call);
}

inline std::vector<QORMathPoint> RandomPoints(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> d(-10, 10);
  std::vector<QORMathPoint> out;
  for (int i = 0; i < n; ++i) out.emplace_back(d(rng), d(rng), d(rng));
  return out;
}

inline void ExpectSame(const QORMathPoint& a, const QORMathPoint& b) {
  EXPECT_EQ(a.GetX(), b.GetX());
  EXPECT_EQ(a.GetY(), b.GetY());
  EXPECT_EQ(a.GetZ(), b.GetZ());
}

}  // namespace qortest

#endif
