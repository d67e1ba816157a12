/*
 * Compares the text written for 3D points, vectors and directions as whole strings, so blanks and
 * line ends count too. One helper produces the single-line form through the stream operator, the
 * other the padded row form under chosen flags and precision. Each makes a fresh stream, so no
 * format leaks from one check to the next. Tests that must look at the stream afterwards, or at
 * standard output, work without them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "QORMathematics/QORMathPoint.h"

namespace {

template <class T>
std::string Streamed(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

template <class T>
std::string Dumped(const T& v, std::ios_base::fmtflags flags = std::ios_base::fmtflags(), int precision = 6) {
  std::ostringstream os;
  os.flags(flags);
  os.precision(precision);
  v.Dump(&os);
  return os.str();
}

TEST(MathTextPoint, OneLineForms) {
  EXPECT_EQ(Streamed(QORMathPoint(1, 2, 3)), "( x=1, y=2, z=3 )");
  EXPECT_EQ(Streamed(QORMathVector(-1.5, 0, 2e-20)), "( dx=-1.5, dy=0, dz=2e-20 )");
  // A direction writes as the vector it is.
  EXPECT_EQ(Streamed(QORMathDirection(0, 3, 4)), "( dx=0, dy=0.6, dz=0.8 )");
  // The stream's own number format is used.
  std::ostringstream os;
  os.precision(3);
  os << std::fixed << QORMathPoint(1, 2, 3);
  EXPECT_EQ(os.str(), "( x=1.000, y=2.000, z=3.000 )");
}

TEST(MathTextPoint, RowFormIsAlignedToPrecisionPlusEight) {
  // Precision 6: every number right-aligned in 14 columns.
  EXPECT_EQ(Dumped(QORMathPoint(1, 2, 3)),
            "(              1 ,              2 ,              3 )\n");
  // Precision 2 gives 10 columns, and 1e9 needs more than two digits, so it turns to exponent
  // form.
  EXPECT_EQ(Dumped(QORMathVector(-0.25, 10, 1e9), std::ios_base::fmtflags(), 2),
            "(      -0.25 ,         10 ,      1e+09 )\n");
  // Precision 0 still leaves 8 columns. A default direction is (1, 0, 0), not a null vector.
  EXPECT_EQ(Dumped(QORMathDirection(), std::ios_base::fmtflags(), 0), "(        1 ,        0 ,        0 )\n");
}

TEST(MathTextPoint, FlagsComeBackAfterDump) {
  std::ostringstream os;
  os.setf(std::ios_base::left, std::ios_base::adjustfield);
  os.setf(std::ios_base::showpos);
  const std::ios_base::fmtflags before = os.flags();
  QORMathPoint(1, 2, 3).Dump(&os);
  EXPECT_EQ(os.flags(), before);
  // The row keeps the caller's plus sign but overrides the left adjustment.
  EXPECT_EQ(os.str(), "(             +1 ,             +2 ,             +3 )\n");
  // Left adjustment is back in force for what follows.
  os.str("");
  os.width(4);
  os << 7;
  EXPECT_EQ(os.str(), "+7  ");
}

TEST(MathTextPoint, NullStreamIsStandardOutput) {
  testing::internal::CaptureStdout();
  QORMathPoint(4, 5, 6).Dump();
  QORMathVector(1, 0, 0).Dump(nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "(              4 ,              5 ,              6 )\n"
            "(              1 ,              0 ,              0 )\n");
}

}  // namespace
