/*
 * Checks the tag that a 2x2 matrix carries beside its coefficients: 1 and -1 for isometries that
 * keep or reverse orientation, 2 and -2 for the same with a scale, 0 for a general matrix.
 * Constructors, operators and setters work the tag out, and the determinant and the Is... queries
 * answer from it. A tag that does not fit the coefficients therefore gives wrong answers, which
 * matters because SetType can set one unchecked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMath2x2Matrix.h"
#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORTolerance.h"

namespace {

// Coefficients go row by row. A tolerance of 0 is passed where the arithmetic is exact.
void ExpectCoef(const QORMath2x2Matrix& A, double a11, double a12, double a21, double a22, double tol = 1e-15) {
  double b11, b12, b21, b22;
  A.GetCoef(b11, b12, b21, b22);
  EXPECT_NEAR(b11, a11, tol);
  EXPECT_NEAR(b12, a12, tol);
  EXPECT_NEAR(b21, a21, tol);
  EXPECT_NEAR(b22, a22, tol);
}

const QORMath2x2Matrix kRot30(QORPI / 6, QORMathRotation);
const QORMath2x2Matrix kMirror(QORMathVector2D(1, 1));  // about the first diagonal

TEST(Math2x2Matrix, ConstructorsClassify) {
  struct Case {
    const char* what;
    QORMath2x2Matrix m;
    int32_t tag;
  };
  // The tag depends on the constructor as well as on the values: 1 and -1 given as a diagonal stay
  // 0, but as four coefficients they are recognised as a mirror. Equal, perpendicular columns are
  // needed for a nonzero tag, which the shear and diag(2, 3) lack.
  const Case cases[] = {
      {"default", QORMath2x2Matrix(), 1},
      {"I", QORMath2x2Matrix(1.0, QORMathScaling), 1},
      {"-I is a half-turn", QORMath2x2Matrix(-1.0, QORMathScaling), 1},
      {"3I", QORMath2x2Matrix(3.0, QORMathScaling), 2},
      {"0I", QORMath2x2Matrix(0.0, QORMathScaling), 0},
      {"rotation", kRot30, 1},
      {"mirror", kMirror, -1},
      {"null mirror", QORMath2x2Matrix(QORMathVector2D()), -1},
      {"diag(2,2)", QORMath2x2Matrix(2.0, 2.0), 2},
      {"diag(1,-1) not classified", QORMath2x2Matrix(1.0, -1.0), 0},
      {"coefficients of a mirror", QORMath2x2Matrix(1, 0, 0, -1), -1},
      {"similitude", QORMath2x2Matrix(0, -2, 2, 0), 2},
      {"indirect similitude", QORMath2x2Matrix(2, 0, 0, -2), -2},
      {"unequal columns", QORMath2x2Matrix(2, 0, 0, 3), 0},
      {"shear", QORMath2x2Matrix(1, 1, 0, 1), 0},
      {"singular", QORMath2x2Matrix(1e-16, 0, 0, 1e-16), 0},
      {"columns", QORMath2x2Matrix(QORMathVector2D(0, 1), QORMathVector2D(-1, 0), 0), 1},
      {"tensor", QORMathVector2D(1, 2) % QORMathVector2D(3, 4), 0},
      {"unknown type is the identity", QORMath2x2Matrix(5.0, QORMathTransfoType(7)), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.m.GetTag(), c.tag) << c.what;
  ExpectCoef(QORMath2x2Matrix(5.0, QORMathTransfoType(7)), 1, 0, 0, 1, 0);
  // The tensor product puts u[i] * v[j] in row i, column j: 1 * 3, 1 * 4, 2 * 3, 2 * 4.
  ExpectCoef(QORMathVector2D(1, 2) % QORMathVector2D(3, 4), 3, 4, 6, 8, 0);
  // The vectors are columns, so reading by rows gives 1, 3, 2, 4.
  ExpectCoef(QORMath2x2Matrix(QORMathVector2D(1, 2), QORMathVector2D(3, 4), 0), 1, 3, 2, 4, 0);
  ExpectCoef(kMirror, 0, 1, 1, 0);
  ExpectCoef(QORMath2x2Matrix(QORMathVector2D()), 1, 0, 0, 1, 0);
}

TEST(Math2x2Matrix, ProductAndScalingTags) {
  const QORMath2x2Matrix general(1, 2, 3, 4), sim(0, -2, 2, 0), isim(2, 0, 0, -2);
  // Orientations multiply like signs, so two mirrors make a rotation. A scale in either factor
  // raises the magnitude to 2, and a general factor makes the product general.
  EXPECT_EQ((kMirror * QORMath2x2Matrix(1, 0, 0, -1)).GetTag(), 1);
  EXPECT_EQ((kRot30 * sim).GetTag(), 2);
  EXPECT_EQ((isim * isim).GetTag(), 2);
  EXPECT_EQ((sim * sim).GetTag(), 2);
  EXPECT_EQ((isim * sim).GetTag(), -2);
  EXPECT_EQ((general * kRot30).GetTag(), 0);
  // In two dimensions -1 is a half-turn, so a negative factor keeps the orientation: mirror times
  // -2 is -2, not 2. Factors of 0 and NaN leave no usable type.
  EXPECT_EQ((-1.0 * kRot30).GetTag(), 1);
  EXPECT_EQ((2.0 * general).GetTag(), 0);
  EXPECT_EQ((kMirror * -2.0).GetTag(), -2);
  EXPECT_EQ((0.0 * kRot30).GetTag(), 0);
  EXPECT_EQ((kRot30 / std::nan("")).GetTag(), 0);
  EXPECT_EQ((kRot30 / 4.0).GetTag(), 2);
  ExpectCoef(general * sim, 4, -2, 8, -6, 0);
  const QORMathVector2D v = general * QORMathVector2D(1, 1);
  EXPECT_EQ(v.GetX(), 3.0);
  EXPECT_EQ(v.GetY(), 7.0);
  // Identity minus twice the tensor of a unit vector is a reflection, here diag(1, -1), and the
  // difference is classified as such.
  EXPECT_EQ((QORMath2x2Matrix() - 2.0 * (QORMathVector2D(0, 1) % QORMathVector2D(0, 1))).GetTag(), -1);
  EXPECT_EQ((kRot30 + kRot30).GetTag(), 2);
}

TEST(Math2x2Matrix, DeterminantTrustsTheTagAndInverse) {
  // Exact equality holds because the value comes from the tag, not from cos and sin products that
  // may round.
  EXPECT_EQ(kRot30.Determinant(), 1.0);
  EXPECT_EQ(kMirror.Determinant(), -1.0);
  EXPECT_EQ(QORMath2x2Matrix(1, 2, 3, 4).Determinant(), -2.0);
  EXPECT_EQ(QORMath2x2Matrix(1, 2, 3, 4).Trace(), 5.0);
  // The largest absolute coefficient, not the largest row sum, which would be 8.
  EXPECT_EQ(QORMath2x2Matrix(1, -7, 3, 4).InfiniteNorm(), 7.0);
  EXPECT_TRUE(QORMath2x2Matrix(1, 2, 3, 4).IsDirect());  // general: no orientation known
  EXPECT_FALSE(kMirror.IsDirect());
  EXPECT_TRUE(kMirror.IsIsometry());
  EXPECT_FALSE(QORMath2x2Matrix(0, -2, 2, 0).IsIsometry());
  EXPECT_TRUE(QORMath2x2Matrix(0, -2, 2, 0).IsScaling());

  QORMath2x2Matrix out(7.0, QORMathScaling);
  // The determinant, 1e-16, counts as zero: the result is 0 and out keeps its old 7s.
  EXPECT_EQ(QORMath2x2Matrix(1e-16, 1.0).Inverse(out), 0);
  ExpectCoef(out, 7, 0, 0, 7, 0);
  EXPECT_EQ(QORMath2x2Matrix(1, 2, 3, 4).Inverse(out), 1);
  // With determinant -2, the inverse is (4, -2, -3, 1) / -2.
  ExpectCoef(out, -2, 1, 1.5, -0.5);
  ExpectCoef(out * QORMath2x2Matrix(1, 2, 3, 4), 1, 0, 0, 1);
  const QORMath2x2Matrix r = kRot30.Inverse();
  EXPECT_EQ(r.GetTag(), 1);
  ExpectCoef(r * kRot30, 1, 0, 0, 1);
  ExpectCoef(QORMath2x2Matrix(1, 2, 3, 4).Transpose(), 1, 3, 2, 4, 0);
  // The form that returns the matrix has no result code to give, so a singular matrix, here 1 * 4
  // - 2 * 2 = 0, makes it throw.
  try {
    (void)QORMath2x2Matrix(1, 2, 2, 4).Inverse();
    ADD_FAILURE() << "singular inverse";
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20001u);
    EXPECT_EQ(e->GetSourceLineNumber(), 450);
  }
}

TEST(Math2x2Matrix, SettersAndSetType) {
  QORMath2x2Matrix m(1, 2, 3, 4);
  m.SetType(QORMathRotation, 1e-10);
  EXPECT_EQ(m.GetTag(), 1);  // unchecked
  // Back to general first, because the scaling request that follows is ignored for any other tag.
  m.SetType(QORMathGeneral, 1e-10);
  EXPECT_EQ(m.GetTag(), 0);
  m.SetType(QORMathScaling, 1e-10);
  EXPECT_EQ(m.GetTag(), -2);  // det -2
  m.SetType(QORMathMirror, 0);
  EXPECT_EQ(m.GetTag(), -1);
  m.SetType(QORMathScaling, 0);  // acts only on general matrices
  EXPECT_EQ(m.GetTag(), -1);
  // The column lengths differ by about 1e-12, which is within the tolerance of the classification.
  QORMath2x2Matrix near(1.0 + 1e-12, 0, 0, 1.0);
  EXPECT_EQ(near.GetTag(), 1);
  QORMath2x2Matrix g(1, 2, 3, 4);
  g.SetCoef(0, 1, -1, 0);
  EXPECT_EQ(g.GetTag(), 1);
  // Each column change classifies afresh. Columns (0, 3) and (1, 0) are perpendicular but unequal,
  // hence 0; with (3, 0) as the second they are equal, and the determinant of -9 makes the tag -2.
  g.SetFirstColumn(QORMathVector2D(0, 3));
  EXPECT_EQ(g.GetTag(), 0);
  g.SetSecondColumn(QORMathVector2D(3, 0));
  EXPECT_EQ(g.GetTag(), -2);
  EXPECT_EQ(g.GetFirstColumn().GetY(), 3.0);
  g.SetMatrix(QORMathVector2D(1, 0), QORMathVector2D(0, 1));
  EXPECT_EQ(g.GetTag(), 1);
}

TEST(Math2x2Matrix, EigenVectors) {
  const QORTolerance& tol = QORGetDefaultTolerance();
  int count = -1;
  double values[2];
  unsigned char indep[2], diag = 9;
  QORMathVector2D vec[2];

  // Every vector is an eigenvector of the null matrix, so the two axes are given.
  QORMath2x2Matrix(0, 0, 0, 0).EigenVectors(count, values, indep, vec, diag, tol, -1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(vec[0].GetX(), 1.0);
  EXPECT_EQ(vec[1].GetY(), 1.0);

  QORMath2x2Matrix(3.0, 1.0).EigenVectors(count, values, indep, vec, diag, tol, -1);
  EXPECT_EQ(count, 2);
  // Values come in ascending order, each with its vector: 1 belongs to the y axis, 3 to the x
  // axis.
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], 3.0);
  EXPECT_EQ(vec[0].GetY(), 1.0);
  EXPECT_EQ(vec[1].GetX(), 1.0);
  EXPECT_EQ(diag, 1);

  for (const QORMath2x2Matrix& iso : {kRot30, kMirror}) {
    iso.EigenVectors(count, values, indep, vec, diag, tol, -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(diag, 0);
  }

  QORMath2x2Matrix(1, 1, 0, 1).EigenVectors(count, values, indep, vec, diag, tol, -1);
  // The shear has 1 as a double eigenvalue but a single direction, so one vector is counted and
  // the second is marked as not independent.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(indep[0], 1);
  EXPECT_EQ(indep[1], 0);
  EXPECT_NEAR(std::fabs(vec[0].GetX()), 1.0, 1e-15);

  // A symmetric covariance: eigenvalues 1 and 3 along the diagonals.
  QORMath2x2Matrix(4, 2, 2, 4).EigenVectors(count, values, indep, vec, diag, tol, -1);
  ASSERT_EQ(count, 2);
  // Trace 8 and determinant 12 give x * x - 8 * x + 12 = 0, with roots 2 and 6.
  EXPECT_NEAR(values[0], 2.0, 1e-14);
  EXPECT_NEAR(values[1], 6.0, 1e-14);
  // The sign of an eigenvector is free, so only its line is tested: the first is perpendicular to
  // (1, 1), the second parallel to it.
  EXPECT_NEAR(std::fabs(vec[0] * QORMathVector2D(1, 1)), 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(vec[1] ^ QORMathVector2D(1, 1)), 0.0, 1e-15);
  EXPECT_NEAR(vec[0].Norm(), 1.0, 1e-15);

  QORMath2x2Matrix(0, -1, 2, 0).EigenVectors(count, values, indep, vec, diag, tol, -1);
  // Trace 0 and determinant 2 give x * x + 2 = 0, which has no real root.
  EXPECT_EQ(count, 0);  // complex eigenvalues
}

}  // namespace
