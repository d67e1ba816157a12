/*
 * Checks the general 3x3 matrix and its symmetric companion on small cases whose results can be
 * worked out by hand. The first tests follow the shape tag through construction, scaling and
 * products, then cover inversion and the return to an isometry. The eigenvector tests judge
 * results by their residual A.v - lambda.v where the vectors are not obvious, and by fixed
 * coordinates where they are. The two classes report their counts differently: the general matrix
 * counts the eigenvectors it returns, while the symmetric one returns three vectors even with a
 * count of 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMath3x3SymMatrix.h"
#include "QORMathematics/QORMathInputError.h"

namespace {

QORMath3x3Matrix Rot(double angle, const QORMathVector& axis) { return QORMath3x3Matrix(axis, angle); }

// In the table the sign of the tag follows the sign of the determinant: 1 and -1 mark isometries,
// 2 and -2 isometries times a factor, 0 the rest. Tag 3 marks an identity known from how it was
// built; the same identity given by nine coefficients gets 1.
TEST(Math3x3Matrix, ShapeTagClassification) {
  const QORMath3x3Matrix R = Rot(0.7, QORMathVector(1, 2, 3));
  // The coefficients of R are fed back through the nine-argument constructor, so that its tag has
  // to be found from the rounded numbers alone.
  double r[9];
  R.GetCoef(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
  struct Case {
    const char* name;
    QORMath3x3Matrix m;
    int tag;
  };
  const Case cases[] = {
      {"default identity", QORMath3x3Matrix(), 3},
      {"identity coefficients", QORMath3x3Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1), 1},
      {"rotation coefficients", QORMath3x3Matrix(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]), 1},
      {"mirror", QORMath3x3Matrix(1, 0, 0, 0, 1, 0, 0, 0, -1), -1},
      {"similitude", QORMath3x3Matrix(0, -2, 0, 2, 0, 0, 0, 0, 2), 2},
      {"indirect similitude", QORMath3x3Matrix(2, 0, 0, 0, 2, 0, 0, 0, -2), -2},
      {"diagonal", QORMath3x3Matrix(1.0, 2.0, 3.0), 0},
      {"singular", QORMath3x3Matrix(1, 0, 0, 0, 1, 0, 0, 0, 0), 0},
      {"shear", QORMath3x3Matrix(1, 1, 0, 0, 1, 0, 0, 0, 1), 0},
      {"scalar 1", QORMath3x3Matrix(1.0), 3},
      {"scalar -1", QORMath3x3Matrix(-1.0), -1},
      {"scalar 2", QORMath3x3Matrix(2.0), 2},
      {"scalar -2", QORMath3x3Matrix(-2.0), -2},
      {"scalar 0", QORMath3x3Matrix(0.0), 0},
      {"equal diagonal", QORMath3x3Matrix(1.0, 1.0, 1.0), 3},
      {"reflection", QORMath3x3Matrix(QORMathVector(0, 0, 3)), -1},
      {"rotation", R, 1},
      {"tensor", QORMathVector(1, 0, 0) % QORMathVector(0, 1, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.m.GetTag(), c.name[0] ? c.tag : 0) << c.name;
  // Transposing the default identity gives the rotation tag 1, not 3.
  EXPECT_EQ(QORMath3x3Matrix().Transpose().GetTag(), 1);
}

TEST(Math3x3Matrix, ScalingAndProductTags) {
  const QORMath3x3Matrix I, G(1.0, 2.0, 3.0), R = Rot(0.3, QORMathVector(0, 0, 1));
  EXPECT_EQ((2.0 * G).GetTag(), 0);
  EXPECT_EQ((2.0 * I).GetTag(), 2);
  // A negative factor flips the sign of the tag, since the determinant takes the cube of the
  // factor: (-2)^3 = -8. Only a factor of magnitude 1 keeps an isometry, as the next line shows,
  // and a factor of 0 drops the shape altogether.
  EXPECT_EQ((-2.0 * I).GetTag(), -2);
  EXPECT_EQ((-1.0 * I).GetTag(), -1);
  EXPECT_EQ((0.0 * R).GetTag(), 0);
  EXPECT_EQ((R * -1.0).GetTag(), -1);
  EXPECT_EQ((R / -3.0).GetTag(), -2);
  // Products with the identity return the other operand exactly.
  const QORMath3x3Matrix P = I * G;
  EXPECT_EQ(P.GetTag(), 0);
  EXPECT_EQ((I * R).GetTag(), 1);
  // Groups as (2.0 * R) * R, a similitude times a rotation, which remains a similitude.
  EXPECT_EQ((2.0 * R * R).GetTag(), 2);
  EXPECT_EQ((R * QORMath3x3Matrix(QORMathVector(1, 0, 0))).GetTag(), -1);
  // A chain of rotations that drifts is re-orthonormalised and stays tagged 1.
  QORMath3x3Matrix C;
  // Each step turns by 0.007 radian, so 2000 steps make 14 radians, more than two full turns, with
  // rounding building up in every product.
  const QORMath3x3Matrix step = Rot(1e-3 * 7, QORMathVector(1, 1, 1));
  for (int i = 0; i < 2000; ++i) C = C * step;
  EXPECT_EQ(C.GetTag(), 1);
  // Compared without a tolerance, although the coefficients went through 2000 rounded products.
  EXPECT_EQ(C.Determinant(), 1.0);
  const QORMath3x3Matrix CtC = C.Transpose() * C;
  EXPECT_LT((CtC - I).InfiniteNorm(), 1e-12);
  // Vector product with the identity tag returns the vector itself.
  const QORMathVector v(1, 2, 3);
  EXPECT_EQ((I * v).GetZ(), 3.0);
  EXPECT_NEAR((R * QORMathVector(1, 0, 0)).GetY(), std::sin(0.3), 1e-15);
}

TEST(Math3x3Matrix, DeterminantAndInverse) {
  const QORMath3x3Matrix D(1.0, 2.0, 3.0);
  EXPECT_EQ(D.Determinant(), 6.0);
  QORMath3x3Matrix out;
  ASSERT_TRUE(D.Inverse(out));
  double c[9];
  out.GetCoef(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[4], 0.5);
  EXPECT_DOUBLE_EQ(c[8], 1.0 / 3.0);
  EXPECT_EQ(out.GetTag(), 0);

  const QORMath3x3Matrix R = Rot(0.4, QORMathVector(0, 1, 0));
  const QORMath3x3Matrix S = 2.0 * R;
  const QORMath3x3Matrix Si = S.Inverse();
  // The inverse of 2R is half the transpose of R, still an isometry times a factor, so its tag is
  // 2 as well.
  EXPECT_EQ(Si.GetTag(), 2);
  EXPECT_LT((Si - 0.5 * R.Transpose()).InfiniteNorm(), 1e-15);
  EXPECT_LT((R.Inverse() * R - QORMath3x3Matrix()).InfiniteNorm(), 1e-15);

  // The determinant is 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1, so the inverse is well
  // conditioned enough for the tight bound below.
  const QORMath3x3Matrix G(1, 2, 3, 0, 1, 4, 5, 6, 0);
  const QORMath3x3Matrix Gi = G.Inverse();
  EXPECT_LT((G * Gi - QORMath3x3Matrix()).InfiniteNorm(), 1e-13);

  // Determinant 1e-16: d^2 = 1e-32 is singular.
  const QORMath3x3Matrix tiny(1e-16, 1.0, 1.0);
  // A scalar 7 has tag 2, whereas the inverse of tiny would be a plain diagonal with tag 0. Tag 2
  // after the call therefore shows that a failed inversion leaves its output alone.
  QORMath3x3Matrix untouched(7.0);
  EXPECT_FALSE(tiny.Inverse(untouched));
  EXPECT_EQ(untouched.GetTag(), 2);
  // The form that returns the matrix has no status to give back, so it raises an error for a
  // singular matrix. ADD_FAILURE is reached only if nothing was thrown.
  try {
    tiny.Inverse();
    ADD_FAILURE() << "no error raised";
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20001u);
    EXPECT_STREQ(e->GetSourceFileName(), "Mathematics\\YN000MAT.m\\src\\QORMath3x3Matrix");
    // The source name and line carried by the error are compared as literals, so they must stay
    // the same when the code raising it moves.
    EXPECT_EQ(e->GetSourceLineNumber(), 1503);
  }
}

TEST(Math3x3Matrix, MakeIsometry) {
  // The return value tells the inputs of this test apart: 1 for a matrix that is already a
  // rotation, 3 for one with a null column, 2 for one far from an isometry. In the last two the
  // output is checked to be tagged as a rotation.
  QORMath3x3Matrix R = Rot(0.9, QORMathVector(1, -1, 2));
  double c[9];
  R.GetCoef(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  QORMath3x3Matrix out;
  EXPECT_EQ(R.MakeIsometry(out), 1);
  double o[9];
  out.GetCoef(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(o[i], c[i], 1e-15);

  QORMath3x3Matrix Z(0, 0, 0, 0, 1, 0, 0, 0, 1);
  EXPECT_EQ(Z.MakeIsometry(out), 3);
  EXPECT_EQ(out.GetTag(), 1);
  // The null first column is replaced by the product of the other two: (0, 1, 0) ^ (0, 0, 1) = (1,
  // 0, 0).
  EXPECT_EQ(out.GetFirstColumn().GetX(), 1.0);

  QORMath3x3Matrix far(3, 1, 0, 0, 2, 0, 0, 0, 1);
  EXPECT_EQ(far.MakeIsometry(out), 2);
  EXPECT_EQ(out.GetTag(), 1);
}

// A.v = lambda.v, unit vectors, ascending values.
void CheckEigen(const QORMath3x3Matrix& A, int expectedCount) {
  int count = -1;
  // NAN fails every comparison, so a value that was never written cannot pass the checks below.
  double values[3] = {NAN, NAN, NAN};
  unsigned char ind[3] = {9, 9, 9}, done = 0;
  QORMathVector vectors[3];
  A.EigenVectors(count, values, ind, vectors, done);
  // On a wrong count this leaves the helper only; the calling test goes on with its next matrix.
  ASSERT_EQ(count, expectedCount);
  EXPECT_EQ(done, 1);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(vectors[i].Norm(), 1.0, 1e-12) << i;
    const QORMathVector r = A * vectors[i] - values[i] * vectors[i];
    // The bound grows with the matrix: about 1e-6 when the largest entry is 1e3.
    EXPECT_LT(r.Norm(), 1e-9 * (1.0 + A.InfiniteNorm())) << i;
    if (i) {
      EXPECT_LE(values[i - 1], values[i]);
    }
  }
}

TEST(Math3x3Matrix, EigenVectorsOfSymmetricMatrices) {
  CheckEigen(QORMath3x3Matrix(4, 1, 0, 1, 3, 1, 0, 1, 2), 3);
  CheckEigen(QORMath3x3Matrix(2, -1, 0, -1, 2, -1, 0, -1, 2), 3);
  // Diagonal entries six orders of magnitude apart, where an absolute tolerance would be too
  // strict.
  CheckEigen(QORMath3x3Matrix(1e3, 2, 3, 2, 1e-3, 5, 3, 5, 7), 3);
  // A double eigenvalue: two orthogonal unit vectors in its plane.
  const QORMath3x3Matrix Dbl(2, 1, 1, 1, 2, 1, 1, 1, 2);  // values 1, 1, 4
  CheckEigen(Dbl, 3);
  // CheckEigen looks neither at the angle between vectors nor at the flags, so the double value is
  // computed again here to test both.
  int count;
  double v[3];
  unsigned char ind[3], done;
  QORMathVector w[3];
  Dbl.EigenVectors(count, v, ind, w, done);
  EXPECT_NEAR(v[0], 1.0, 1e-12);
  EXPECT_NEAR(v[1], 1.0, 1e-12);
  EXPECT_NEAR(w[0] * w[1], 0.0, 1e-12);
  EXPECT_EQ(ind[1], 1);
  // Covariance of points on a line.
  CheckEigen(QORMathVector(1, 2, 3) % QORMathVector(1, 2, 3), 3);
}

TEST(Math3x3Matrix, EigenVectorsSpecialCases) {
  int count;
  double v[3];
  unsigned char ind[3], done;
  QORMathVector w[3];
  // Every vector is an eigenvector of the null matrix; three are still expected, the last along Z.
  QORMath3x3Matrix(0.0).EigenVectors(count, v, ind, w, done);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(v[0] + v[1] + v[2], 0.0);
  EXPECT_EQ(w[2].GetZ(), 1.0);

  // The values come out sorted and the vectors move with them: 1 stood in the second place, so its
  // vector is Y, then 2 gives Z and 3 gives X.
  QORMath3x3Matrix(3.0, 1.0, 2.0).EigenVectors(count, v, ind, w, done);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 2.0);
  EXPECT_EQ(v[2], 3.0);
  EXPECT_EQ(w[0].GetY(), 1.0);
  EXPECT_EQ(w[1].GetZ(), 1.0);
  EXPECT_EQ(w[2].GetX(), 1.0);

  // A quarter turn has one real value, 1, along its axis; the other two are complex. The sign of
  // the axis is left open, and the flags of the two unused places must be 0.
  Rot(QORPIBY2, QORMathVector(0, 0, 1)).EigenVectors(count, v, ind, w, done);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(v[0], 1.0, 1e-15);
  EXPECT_NEAR(std::fabs(w[0].GetZ()), 1.0, 1e-15);
  EXPECT_EQ(ind[0], 1);
  EXPECT_EQ(ind[1], 0);
  EXPECT_EQ(ind[2], 0);
}

TEST(Math3x3SymMatrix, JacobiEigenVectors) {
  struct Case {
    // Lower triangle row by row: (0,0), (1,0), (1,1), (2,0), (2,1), (2,2). The second case is thus
    // the matrix with rows 2 1 0, 1 2 0 and 0 0 3.
    double p[6];
    double values[3];
    int count;
    unsigned char fullRank;
  };
  const Case cases[] = {
      {{1, 0, 1, 0, 0, 1}, {1, 1, 1}, 3, 1},
      {{2, 1, 2, 0, 0, 3}, {1, 3, 3}, 3, 1},
      {{1, 1, 1, 0, 0, 0}, {0, 0, 2}, 1, 0},
      {{0, 0, 0, 0, 0, 0}, {0, 0, 0}, 0, 0},
      {{-1, 0, 0, 0, 0, 2}, {-1, 0, 2}, 3, 1},  // the smallest value is looked at first
  };
  for (const Case& k : cases) {
    const QORMath3x3SymMatrix S(k.p);
    int count = -1;
    double values[3];
    unsigned char nz[3], full = 9;
    QORMathVector vec[3];
    S.EigenVectors(count, values, nz, vec, full);
    EXPECT_EQ(count, k.count);
    EXPECT_EQ(full, k.fullRank);
    // Runs over all three places, not up to count: even the null matrix, with count 0, has to
    // return three unit vectors.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(values[i], k.values[i], 1e-14) << i;
      EXPECT_NEAR(vec[i].Norm(), 1.0, 1e-14);
      const QORMathVector r = S.GetMatrix() * vec[i] - values[i] * vec[i];
      EXPECT_LT(r.Norm(), 1e-13);
    }
    EXPECT_NEAR(vec[0] * vec[1], 0.0, 1e-14);
  }
  const QORMath3x3SymMatrix S(2, 1, 2, 0, 0, 3);
  int count;
  double values[3];
  unsigned char nz[3], full;
  QORMathVector vec[3];
  S.EigenVectors(count, values, nz, vec, full);
  EXPECT_NEAR(std::fabs(vec[0].GetX()), std::sqrt(0.5), 1e-15);
  // The vector for value 1 is (1, -1, 0) / sqrt(2) up to its sign, so the test uses a magnitude
  // and a sum that do not depend on it.
  EXPECT_NEAR(vec[0].GetX() + vec[0].GetY(), 0.0, 1e-15);
}

TEST(Math3x3SymMatrix, AccessorsAndNorm) {
  QORMath3x3SymMatrix S;
  // A default symmetric matrix is the identity, whose squared coefficients add up to 3.
  EXPECT_DOUBLE_EQ(S.SchurNorm(), std::sqrt(3.0));
  EXPECT_EQ(S.GetMatrix().GetTag(), 1);
  // The 42 shows that a refused read leaves its output as it was. Row 3 and packed index 6 are
  // each one past the end.
  double v = 42;
  EXPECT_EQ(S.SetCoef(3, 0, 5.0), E_FAIL);
  EXPECT_EQ(S.GetSymCoef(6, v), E_FAIL);
  EXPECT_EQ(v, 42);
  // One write above the diagonal must be seen from below it and at packed index 3, because both
  // positions share one stored coefficient.
  EXPECT_EQ(S.SetCoef(0, 2, 5.0), S_OK);
  EXPECT_EQ(S.GetCoef(2, 0, v), S_OK);
  EXPECT_EQ(v, 5.0);
  EXPECT_EQ(S.GetSymCoef(3, v), S_OK);
  EXPECT_EQ(v, 5.0);
  const QORMath3x3SymMatrix copy(S);
  double a[9], b[9];
  S.GetCoef(a);
  copy.GetCoef(b);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], b[i]);
  EXPECT_EQ(a[2], 5.0);
  EXPECT_EQ(a[6], 5.0);
  S.SetCoef(1, 9, 9, 2, 3, 9, 4, 5, 6);  // upper triangle ignored
  EXPECT_EQ(S.GetCoef(0, 1, v), S_OK);
  EXPECT_EQ(v, 2.0);
}

}  // namespace
