/*
 * Checks how oriented boxes are built from points, limits and other boxes, and how they convert,
 * merge, grow and transform. Hand-worked point sets pin down exact axes and signs, while random
 * clouds are compared with the axes of a separate eigenvector solver. A box is either defined or
 * undefined, and many checks concern that state: which inputs leave a box undefined, and which
 * failures must leave an existing box as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathOBBBase.h"
#include "OBBTestFrames.h"
#include "QORMathematics/QORMathTransformation.h"
#include "sets/obb/QOROBBAxes.h"

namespace {

// A tol of 0 asks for exact equality, as the Absorb test does for a box that is taken over
// unchanged.
void ExpectVec(const QORMathCoord3D& v, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(v.GetX(), x, tol);
  EXPECT_NEAR(v.GetY(), y, tol);
  EXPECT_NEAR(v.GetZ(), z, tol);
}

QORMathOBBBase Canonical(double cx, double cy, double cz, double hx, double hy, double hz) {
  const QORMathVector axes[3] = {QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)};
  return QORMathOBBBase(axes, QORMathVector(hx, hy, hz), QORMathPoint(cx, cy, cz));
}

using obbtest::RandomFrame;

QORMathOBBBase RandomBox(std::mt19937_64& rng, double spread) {
  std::uniform_real_distribution<double> c(-spread, spread), h(0.1, 2.0);
  QORMathVector f[3];
  RandomFrame(rng, f);
  return QORMathOBBBase(f, QORMathVector(h(rng), h(rng), h(rng)), QORMathPoint(c(rng), c(rng), c(rng)));
}

TEST(MathOBB, FitsTheBoxesOfKnownPointSets) {
  // Coincident points have no spread and so no preferred direction: the box falls back to the
  // coordinate axes with zero size, yet counts as defined.
  const QORMathPoint same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  QORMathOBBBase b(same, 3);
  ASSERT_TRUE(b.IsDefined());
  ExpectVec(b.UDir(), 1, 0, 0), ExpectVec(b.VDir(), 0, 1, 0), ExpectVec(b.WDir(), 0, 0, 1);
  ExpectVec(b.BoxDiagonal(), 0, 0, 0), ExpectVec(b.CenterPoint(), 1, 2, 3);

  // The variances along x, y and z are 18/6, 8/6 and 2/6. The smallest comes first, so U is z and
  // V is y, and W = U ^ V is -x.
  const QORMathPoint six[6] = {{3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 1}, {0, 0, -1}};
  b = QORMathOBBBase(six, 6);
  ExpectVec(b.UDir(), 0, 0, 1), ExpectVec(b.VDir(), 0, 1, 0), ExpectVec(b.WDir(), -1, 0, 0);
  ExpectVec(b.BoxDiagonal(), 1, 2, 3), ExpectVec(b.CenterPoint(), 0, 0, 0);

  // Here the x variance is 10000 times the others, and the order changes: the dominant axis
  // becomes U. V and W are the ones the OneAxisFrame test expects for U = x.
  const QORMathPoint dominant[6] = {{100, 0, 0}, {-100, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  b = QORMathOBBBase(dominant, 6);
  ExpectVec(b.UDir(), 1, 0, 0), ExpectVec(b.VDir(), 0, 0, 1), ExpectVec(b.WDir(), 0, -1, 0);
  ExpectVec(b.BoxDiagonal(), 100, 1, 1);

  // The flat direction z has zero variance and becomes U; x and y tie and keep their order as V
  // and W.
  const QORMathPoint square[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  b = QORMathOBBBase(square, 4);
  ExpectVec(b.UDir(), 0, 0, 1), ExpectVec(b.VDir(), 1, 0, 0), ExpectVec(b.WDir(), 0, 1, 0);
  ExpectVec(b.BoxDiagonal(), 0, 0.5, 0.5), ExpectVec(b.CenterPoint(), 0.5, 0.5, 0);

  // All the spread lies along y, so that axis dominates and becomes U, with half length 1 and no
  // width across it.
  const QORMathPoint line[3] = {{5, 0, 3}, {5, 1, 3}, {5, 2, 3}};
  b = QORMathOBBBase(line, 3);
  ExpectVec(b.UDir(), 0, 1, 0), ExpectVec(b.VDir(), 0, 0, 1), ExpectVec(b.WDir(), 1, 0, 0);
  ExpectVec(b.BoxDiagonal(), 1, 0, 0), ExpectVec(b.CenterPoint(), 5, 1, 3);

  for (int n : {0, 1}) EXPECT_FALSE(QORMathOBBBase(line, n).IsDefined()) << n;
  EXPECT_FALSE(QORMathOBBBase(nullptr, 3).IsDefined());
  QORMathOBBBase kept = Canonical(1, 1, 1, 1, 1, 1);
  // Unlike a failed constructor, a failed redefinition leaves a usable box behind: the old centre
  // must still be there.
  EXPECT_EQ(kept.DefineElements(line, 1), E_FAIL);
  ExpectVec(kept.CenterPoint(), 1, 1, 1);
}

// Eigenvectors of a symmetric 3x3 matrix by Jacobi rotations: an independent
// reference for the principal axes.
void Jacobi(double a[3][3], double vec[3][3], double val[3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 50; ++sweep)
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        // An entry that is already zero needs no rotation, and theta would divide by it.
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        // t is the root of t * t + 2 * theta * t - 1 = 0 with the smaller magnitude, which keeps
        // the rotation within 45 degrees. For diagonal entries 2 and 2 with 1 beside them, theta
        // is 0, t is 1 and c = s = 0.7071; the diagonal becomes 1 and 3.
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // Columns are rotated first, then rows with the same c and s. Both passes are needed to
        // keep the matrix symmetric and its eigenvalues unchanged.
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq, a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk, a[q][k] = s * apk + c * aqk;
        }
        // v gathers the product of all rotations, so its columns end up as the eigenvectors.
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq, v[k][q] = s * vkp + c * vkq;
        }
      }
  for (int i = 0; i < 3; ++i) {
    val[i] = a[i][i];
    for (int k = 0; k < 3; ++k) vec[i][k] = v[k][i];
  }
}

TEST(MathOBB, RotatedCloudsGiveTheirPrincipalAxesAndHoldEveryPoint) {
  std::mt19937_64 rng(25);
  for (int trial = 0; trial < 40; ++trial) {
    QORMathVector f[3];
    RandomFrame(rng, f);
    // A uniform spread has variance h * h / 3, about 5.3, 0.75 and 0.053 here: far enough apart to
    // fix each axis, while the largest is only about 100 times the smallest.
    const double h[3] = {4.0, 1.5, 0.4};
    std::uniform_real_distribution<double> u(-1, 1);
    std::normal_distribution<double> noise(0, trial % 2 ? 0.02 : 0.0);
    std::vector<QORMathPoint> pts;
    const QORMathPoint c(u(rng) * 10, u(rng) * 10, u(rng) * 10);
    for (int i = 0; i < 500; ++i) {
      const QORMathVector d = (u(rng) * h[0] + noise(rng)) * f[0] + (u(rng) * h[1] + noise(rng)) * f[1] +
                              (u(rng) * h[2] + noise(rng)) * f[2];
      pts.push_back(c + d);
    }
    const QORMathOBBBase b(pts.data(), static_cast<int>(pts.size()));
    ASSERT_TRUE(b.IsDefined());
    // The margin allows for rounding, which can leave an extreme point slightly outside its own
    // face.
    for (const QORMathPoint& p : pts) ASSERT_EQ(b.IsContaining(p, 1e-9), 1) << trial;

    // The reference: the covariance's eigenvectors, ascending values.
    double m[3] = {0, 0, 0}, s[3][3] = {};
    for (const QORMathPoint& p : pts) m[0] += p.GetX(), m[1] += p.GetY(), m[2] += p.GetZ();
    for (double& x : m) x /= static_cast<double>(pts.size());
    for (const QORMathPoint& p : pts) {
      const double d[3] = {p.GetX() - m[0], p.GetY() - m[1], p.GetZ() - m[2]};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] += d[i] * d[j] / static_cast<double>(pts.size());
    }
    double vec[3][3], val[3];
    Jacobi(s, vec, val);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return val[a] < val[b]; });
    // No value dominates a thousand-fold: U is the smallest-variance axis, V
    // the middle one, each up to sign.
    const QORMathVector ref0(vec[order[0]]), ref1(vec[order[1]]);
    EXPECT_NEAR(std::fabs(b.UDir() * ref0), 1, 1e-9) << trial;
    EXPECT_NEAR(std::fabs(b.VDir() * ref1), 1, 1e-9) << trial;
    // U and V already determine W, so only its sense is checked: +1 means a right-handed frame.
    EXPECT_NEAR(b.WDir() * (b.UDir() ^ b.VDir()), 1, 1e-9);
  }
}

TEST(MathOBB, OneAxisFrameNeverHasNullAxes) {
  const QORMathVector cases[] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0.6, -0.8, 0}};
  for (const QORMathVector& u : cases) {
    QORMathVector v, w;
    qor::sets::OneAxisFrame(u, v, w);
    // A helper direction parallel to u would give a zero cross product; the unit-length checks on
    // v and w would expose that.
    EXPECT_NEAR(v.SquareNorm(), 1, 1e-15) << u.GetX() << "," << u.GetY();
    EXPECT_NEAR(w.SquareNorm(), 1, 1e-15);
    EXPECT_NEAR(u * v, 0, 1e-15);
  }
  // The signed rule is kept where it gives a frame: U = x takes R = (0, 1, 0).
  QORMathVector v, w;
  qor::sets::OneAxisFrame(QORMathVector(1, 0, 0), v, w);
  // x ^ (0, 1, 0) is (0, 0, 1), and x ^ (0, 0, 1) is (0, -1, 0).
  ExpectVec(v, 0, 0, 1), ExpectVec(w, 0, -1, 0);
}

TEST(MathOBB, ConstructorsCornersAndConversions) {
  QORMathBox empty;
  QORMathOBBBase fromEmpty(empty);
  EXPECT_TRUE(fromEmpty.IsDefined());
  ExpectVec(fromEmpty.BoxDiagonal(), 0, 0, 0);
  QORMathOBBBase fromBox(QORMathBox(0, 2, 0, 4, -1, 1));
  ExpectVec(fromBox.CenterPoint(), 1, 2, 0), ExpectVec(fromBox.BoxDiagonal(), 1, 2, 1);
  // The x limits are reversed, 2 down to 0, and that alone leaves the box undefined.
  EXPECT_FALSE(QORMathOBBBase(2.0, 0.0, 0.0, 1.0, 0.0, 1.0).IsDefined());
  const QORMathOBBBase f(0.1f, 0.3f, 0.f, 1.f, 0.f, 1.f);
  // The subtraction must happen in float before widening: 0.3f - 0.1f is rounded in float, so
  // subtracting the widened values would give a different double.
  EXPECT_EQ(f.BoxDiagonal().GetX(), static_cast<double>(0.3f - 0.1f) / 2);

  QORMathOBBBase u;
  EXPECT_FALSE(u.IsDefined());
  QORListValQORMathPoint corners;
  EXPECT_EQ(u.GetCorners(corners), E_FAIL);
  const QORMathOBBBase c = Canonical(1, 2, 3, 1, 2, 3);
  ASSERT_EQ(c.GetCorners(corners), S_OK);
  ASSERT_EQ(corners.Size(), 8);
  // List positions start at 1, one above the corner number. In that number bit 0 moves along W,
  // bit 1 along V and bit 2 along U, so position 5 is number 4, at (2, 0, 0).
  ExpectVec(corners[1], 0, 0, 0), ExpectVec(corners[2], 0, 0, 6), ExpectVec(corners[3], 0, 4, 0);
  ExpectVec(corners[5], 2, 0, 0), ExpectVec(corners[8], 2, 4, 6);
  QORMathBox aabb;
  c.GetBox(aabb);
  double lim[6];
  aabb.GetLimits(lim[0], lim[1], lim[2], lim[3], lim[4], lim[5]);
  EXPECT_EQ(std::vector<double>(lim, lim + 6), (std::vector<double>{0, 2, 0, 4, 0, 6}));

  std::mt19937_64 rng(5);
  const QORMathOBBBase r = RandomBox(rng, 5);
  const QORMathPoint p(0.3, -0.7, 1.1);
  const QORMathPoint back = r.UVWtoXYZ(r.XYZtoUVW(p));
  ExpectVec(back, 0.3, -0.7, 1.1, 1e-12);
  QORMathBox local;
  QORMathTransformation t;
  ASSERT_EQ(r.ConvertToBoxAndTransformation(local, t), S_OK);
  // The transformation must lead from box coordinates to world coordinates, not back, so it has to
  // agree with UVWtoXYZ.
  const QORMathPoint world = t * QORMathPoint(0.1, 0.2, 0.3);
  const QORMathPoint expect = r.UVWtoXYZ(QORMathPoint(0.1, 0.2, 0.3));
  ExpectVec(world, expect.GetX(), expect.GetY(), expect.GetZ(), 1e-12);
  QORMathOBBBase inR;
  // Seen in its own frame, a box sits at the origin with the coordinate axes as its directions.
  r.ConvertIn(r, inR);
  ExpectVec(inR.CenterPoint(), 0, 0, 0, 1e-12), ExpectVec(inR.UDir(), 1, 0, 0, 1e-12);
}

TEST(MathOBB, AbsorbInflateAndTransform) {
  QORMathOBBBase undefined;
  QORMathOBBBase a = Canonical(0, 0, 0, 1, 1, 1);
  EXPECT_EQ(a.Absorb(undefined), E_INVALIDARG);
  std::mt19937_64 rng(9);
  QORMathOBBBase b = RandomBox(rng, 4);
  QORMathOBBBase into;
  ASSERT_EQ(into.Absorb(b), S_OK);
  ExpectVec(into.CenterPoint(), b.CenterPoint().GetX(), b.CenterPoint().GetY(), b.CenterPoint().GetZ(), 0);
  ASSERT_EQ(a.Absorb(b), S_OK);
  QORListValQORMathPoint cs;
  // By now a has been refitted, so its former corners are taken from a fresh box with the old
  // values.
  Canonical(0, 0, 0, 1, 1, 1).GetCorners(cs);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(a.IsContaining(cs[k], 1e-9), 1);
  b.GetCorners(cs);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(a.IsContaining(cs[k], 1e-9), 1);

  // A refit that fails keeps the box it would have replaced.
  QORMathOBBBase kept = Canonical(0, 0, 0, 1, 1, 1);
  QORMathOBBBase broken = Canonical(std::nan(""), 0, 0, 1, 1, 1);
  // The NaN centre does not make the box undefined. Absorb thus gets past its argument check and
  // fails later, with E_FAIL instead of E_INVALIDARG.
  ASSERT_TRUE(broken.IsDefined());
  EXPECT_EQ(kept.Absorb(broken), E_FAIL);
  ExpectVec(kept.BoxDiagonal(), 1, 1, 1), ExpectVec(kept.CenterPoint(), 0, 0, 0);

  QORMathOBBBase g = Canonical(0, 0, 0, 1, 1, 1);
  // 1 - 2 = -1 on each axis, and such a box counts as undefined.
  g.Inflate(-2);
  EXPECT_FALSE(g.IsDefined());
  ExpectVec(g.BoxDiagonal(), -1, -1, -1);
  g.Inflate(5);  // an undefined box stays as it is
  // Adding 5 to -1 would give 4 and bring the box back to life.
  ExpectVec(g.BoxDiagonal(), -1, -1, -1);

  const QORMathOBBBase c = Canonical(1, 2, 3, 1, 2, 3);
  const QORMathTransformation scale(QORMath3x3Matrix(2.0), QORMathVector());
  // The factor goes into the half extents, 1, 2, 3 becoming 2, 4, 6, so the axes stay unit
  // vectors.
  const QORMathOBBBase s = scale * c;
  ExpectVec(s.CenterPoint(), 2, 4, 6), ExpectVec(s.UDir(), 1, 0, 0), ExpectVec(s.BoxDiagonal(), 2, 4, 6);
  const QORMathTransformation mirror(QORMath3x3Matrix(-1, 0, 0, 0, 1, 0, 0, 0, 1), QORMathVector());
  const QORMathOBBBase m = mirror * c;
  // Mirroring turns the U direction into -x, but a box is symmetric about its centre, so +x
  // describes the same box and keeps the frame right-handed.
  ExpectVec(m.UDir(), 1, 0, 0), ExpectVec(m.VDir(), 0, 1, 0), ExpectVec(m.BoxDiagonal(), 1, 2, 3);
  ExpectVec(m.CenterPoint(), -1, 2, 3);
  // The shear leaves the images of x and y 45 degrees apart instead of 90, so the result is no
  // longer a box and comes back undefined.
  const QORMathTransformation shear(QORMath3x3Matrix(1, 1, 0, 0, 1, 0, 0, 0, 1), QORMathVector());
  EXPECT_FALSE((shear * c).IsDefined());
  EXPECT_FALSE((scale * undefined).IsDefined());
}

}  // namespace
