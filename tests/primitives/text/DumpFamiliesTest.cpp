// One golden text per dumped family, on a stream of precision 2 (numbers in
// 10 columns), and the one-line stream forms.
#include <gtest/gtest.h>

#include <sstream>

#include "QORMathematics/QORMath2x2Matrix.h"
#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathAxis2D.h"
#include "QORMathematics/QORMathCircle.h"
#include "QORMathematics/QORMathCircleArc2D.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathLine2D.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathQuaternion.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORMathTransformation2D.h"

namespace {

// Precision 2 does two things here: numbers show at most two significant digits, and each is
// padded to 2 + 8 = 10 columns. The expected texts below depend on both.
template <class T>
std::string Dumped(const T& v) {
  std::ostringstream os;
  os.precision(2);
  v.Dump(&os);
  return os.str();
}

// Leaves the stream at its defaults, so numbers come with up to six significant digits and no
// padding.
template <class T>
std::string Streamed(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

TEST(MathTextFamilies, MatricesAndQuaternion) {
  EXPECT_EQ(Dumped(QORMath3x3Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9.5)),
            "|          1           2           3 |\n"
            "|          4           5           6 |\n"
            "|          7           8         9.5 |\n");
  // The sign and the decimal point count towards the 10 columns: -2 gets eight blanks of padding
  // and 0.25 gets six.
  EXPECT_EQ(Dumped(QORMath2x2Matrix(1, -2, 0.25, 4)),
            "|          1          -2 |\n"
            "|       0.25           4 |\n");
  // Vector part first, with the double blank after x, then the scalar.
  EXPECT_EQ(Dumped(QORMathQuaternion(0.8, 0.0, 0.6, 0.0)),
            "Q = [(          0,         0.6 ,          0 ),        0.8]\n");
}

TEST(MathTextFamilies, FramesLinesPlanesCircles) {
  // The three directions are already unit length and mutually orthogonal, so the text repeats the
  // input numbers as given.
  EXPECT_EQ(Dumped(QORMathAxis(QORMathPoint(1, 2, 3), QORMathVector(0, 1, 0), QORMathVector(-1, 0, 0),
                               QORMathVector(0, 0, 1))),
            "Origin    = (          1 ,          2 ,          3 )\n"
            "FirstDir  = (          0 ,          1 ,          0 )\n"
            "SecondDir = (         -1 ,          0 ,          0 )\n"
            "ThirdDir  = (          0 ,          0 ,          1 )\n");
  // Only a normal is given, and not a unit one. The plane picks its own in-plane directions, (1,
  // 0, 0) and (0, 1, 0), whose cross product is the unit normal (0, 0, 1). The normal itself is
  // not printed.
  const QORMathPlane plane(QORMathPoint(0, 0, 5), QORMathVector(0, 0, 2));
  EXPECT_EQ(Dumped(plane),
            "Origin    = (          0 ,          0 ,          5 )\n"
            "FirstDir  = (          1 ,          0 ,          0 )\n"
            "SecondDir = (          0 ,          1 ,          0 )\n");
  // The line form nests the one-line forms of its parts, so the origin is labelled x, y, z and the
  // directions dx, dy, dz. It has no line end.
  EXPECT_EQ(Streamed(plane), "(Origin=( x=0, y=0, z=5 ), FirstDir=( dx=1, dy=0, dz=0 ), SecondDir=( dx=0, dy=1, dz=0 ))");
  // The direction is stored at unit length: (0, 0, 3) prints as (0, 0, 1).
  EXPECT_EQ(Dumped(QORMathLine(QORMathPoint(1, 1, 1), QORMathVector(0, 0, 3))),
            "Origin    = (          1 ,          1 ,          1 )\n"
            "Direction = (          0 ,          0 ,          1 )\n");
  // The radius follows its label without column padding, unlike the coordinates. The last two
  // constructor arguments, 1.0 and 0.0, do not show up in the text.
  EXPECT_EQ(Dumped(QORMathCircle(QORMathPoint(1, 2, 3), QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), 2.5, 1.0, 0.0)),
            "Center    = (          1 ,          2 ,          3 )\n"
            "Radius    = 2.5\n"
            "FirstDir  = (          1 ,          0 ,          0 )\n"
            "SecondDir = (          0 ,          1 ,          0 )\n");
  // Built from a translation alone, so the matrix part is the identity. The matrix label stands on
  // its own line, with a blank after the equals sign, and the rows follow below it.
  EXPECT_EQ(Dumped(QORMathTransformation(QORMathVector(1, -2, 3))),
            "Matrix    = \n"
            "|          1           0           0 |\n"
            "|          0           1           0 |\n"
            "|          0           0           1 |\n"
            "Vector    = (          1 ,         -2 ,          3 )\n");
}

TEST(MathTextFamilies, PlanarTypes) {
  // The trailing blank after the closing parenthesis is part of the 2D row.
  EXPECT_EQ(Dumped(QORMathPoint2D(1.5, -2)), "(        1.5 ,         -2 ) \n");
  EXPECT_EQ(Dumped(QORMathVector2D(1.5, -2)), "(        1.5 ,         -2 ) \n");
  // Normalised on construction: (0, 2) becomes (0, 1).
  EXPECT_EQ(Dumped(QORMathDirection2D(0, 2)), "(          0 ,          1 ) \n");
  EXPECT_EQ(Dumped(QORMathAxis2D(QORMathPoint2D(1, 2), QORMathVector2D(0, 1), QORMathVector2D(-1, 0))),
            "Origin    = (          1 ,          2 ) \n"
            "FirstDir  = (          0 ,          1 ) \n"
            "SecondDir = (         -1 ,          0 ) \n");
  // The line direction is normalised too, so (4, 0) prints as (1, 0).
  EXPECT_EQ(Dumped(QORMathLine2D(QORMathPoint2D(0, 1), QORMathVector2D(4, 0))),
            "Origin    = (          0 ,          1 ) \n"
            "Direction = (          1 ,          0 ) \n");
  // Matrix rows end right after the bar; only the vector row carries the trailing blank.
  EXPECT_EQ(Dumped(QORMathTransformation2D(QORMathVector2D(2, 3))),
            "Matrix    = \n"
            "|          1           0 |\n"
            "|          0           1 |\n"
            "Vector    = (          2 ,          3 ) \n");
  // The planar line form labels its numbers with capital X and Y, and a direction uses the same
  // labels as a vector.
  EXPECT_EQ(Streamed(QORMathVector2D(1, -0.5)), "( X=1, Y=-0.5 )");
  EXPECT_EQ(Streamed(QORMathDirection2D(0, -3)), "( X=0, Y=-1 )");
}

TEST(MathTextFamilies, CircleArcStreamsOneLineOrItsEmptyState) {
  // An empty arc gets a fixed text without a line end, while the filled form below finishes with
  // one.
  EXPECT_EQ(Streamed(QORMathCircleArc2D()), "(QORMathCircleArc2D is empty)");
  // Counter-clockwise from (1, 0) through (0, 1) to (-1, 0): the upper half of the unit circle.
  const QORMathCircleArc2D arc(QORMathPoint2D(1, 0), QORMathPoint2D(0, 1), QORMathPoint2D(-1, 0));
  // A stream of its own, because Streamed offers no way to set the number format.
  std::ostringstream os;
  os << std::fixed;
  os.precision(3);
  os << arc;
  // The angles are in radians, measured from the x axis: (1, 0) is at 0 and (-1, 0) at pi, which
  // three fixed decimals show as 3.142.
  EXPECT_EQ(os.str(),
            "QORMathCircleArc2D = { Center=[0.000,0.000], Radius=1.000, Start Angle=0.000, End Angle=3.142 }\n");
}

}  // namespace
