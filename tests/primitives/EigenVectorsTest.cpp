// Eigenvectors of 3x3 matrices: the bits of the ordinary cases as they have
// always come out, and a whole basis where the three values nearly coincide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "BitsDigest.h"
#include "QORMathematics/QORMath3x3Matrix.h"

namespace {

using qortest::Bits;

// The nine coefficients row by row: c[3 * i + j] is row i, column j, the same layout as a
// double[3][3], so a rotation can be copied in with one memcpy.
struct Coefficients {
  double c[9];
};

// Seeded source of test matrices. The draws form one sequence, so adding, dropping or reordering a
// call changes the matrices that follow it, and with them the pinned digest.
class Draws {
 public:
  explicit Draws(uint64_t seed) : _gen(seed) {}
  // The shift keeps the top 53 bits, which a double holds exactly, and 0x1p-53 scales them into
  // [0, 1). A raw draw of 2^63 becomes 2^52, then 0.5, so Uniform(-1, 1) returns 0. Standard
  // distributions are avoided here because their output may differ between libraries, unlike that
  // of mt19937_64.
  double Uniform(double lo, double hi) { return lo + (hi - lo) * double(_gen() >> 11) * 0x1p-53; }
  // A rotation from a unit quaternion drawn in the unit ball.
  void Rotation(double R[3][3]) {
    double q[4], n;
    // Draws outside the unit ball are thrown away so that no direction is favoured, and very short
    // ones so that the division below stays accurate. Here n is the squared length; it becomes the
    // length only after the loop.
    do {
      n = 0;
      for (double& v : q) v = Uniform(-1, 1), n += v * v;
    } while (n > 1 || n < 1e-3);
    n = std::sqrt(n);
    for (double& v : q) v /= n;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    // The usual matrix of a unit quaternion with w as its real part: (1, 0, 0, 0) gives the
    // identity. It is a rotation only because q was scaled to length 1 first.
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    std::memcpy(R, r, sizeof r);
  }
  // R diag(l) R^T for a fresh rotation R.
  Coefficients Symmetric(double l0, double l1, double l2) {
    double R[3][3];
    Rotation(R);
    const double l[3] = {l0, l1, l2};
    Coefficients m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        // Each product is rounded from left to right, so the entries (i, j) and (j, i) may differ
        // in their last bit: the result is symmetric up to rounding only.
        for (int k = 0; k < 3; ++k) s += R[i][k] * l[k] * R[j][k];
        m.c[3 * i + j] = s;
      }
    return m;
  }

 private:
  std::mt19937_64 _gen;
};

QORMath3x3Matrix Matrix(const Coefficients& m) {
  const double* c = m.c;
  return QORMath3x3Matrix(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}

// Symmetric matrices with apart and with double values, general matrices and
// rotations: every vector comes out of the rows.
std::vector<Coefficients> OrdinaryMatrices() {
  // The seed and the order of the four loops are part of the pinned digest, as is the total of
  // 1500 + 500 + 1500 + 300 = 3800 matrices.
  Draws draw(48);
  std::vector<Coefficients> all;
  for (int n = 0; n < 1500; ++n) {
    // The three ranges lie at least 1 apart, so the values are well separated and already
    // ascending.
    const double l0 = draw.Uniform(-10, -4), l1 = draw.Uniform(-3, 3), l2 = draw.Uniform(4, 10);
    all.push_back(draw.Symmetric(l0, l1, l2));
  }
  for (int n = 0; n < 500; ++n) {
    // The double value a stays below 5 and the single one starts at 6, so the pair never comes
    // near the third value.
    const double a = draw.Uniform(-5, 5), l2 = draw.Uniform(6, 9);
    all.push_back(draw.Symmetric(a, a, l2));
  }
  for (int n = 0; n < 1500; ++n) {
    Coefficients m;
    for (double& v : m.c) v = draw.Uniform(-10, 10);
    all.push_back(m);
  }
  for (int n = 0; n < 300; ++n) {
    double R[3][3];
    draw.Rotation(R);
    Coefficients m;
    std::memcpy(m.c, R, sizeof R);
    all.push_back(m);
  }
  return all;
}

TEST(EigenVectors, OrdinaryMatricesKeepTheirBits) {
  // Expected results as hexadecimal literals, which give every bit without decimal rounding. Row i
  // of vectors belongs to values[i]. The rounding of the computation is pinned too: the second
  // matrix has the exact values 1, 3 and 5, yet the bits stored are those just below them.
  struct Pinned {
    Coefficients m;
    int count;
    double values[3];
    double vectors[3][3];
  } pinned[] = {
      {{{4, 1, 0, 1, 3, 1, 0, 1, 2}},
       3,
       {0x1.4498517a7b356p+0, 0x1.8p+1, 0x1.2ed9eba16132ap+2},
       {{0x1.b0cb174df99c8p-3, -0x1.279a74590331dp-1, 0x1.93cd3a2c8198ep-1},
        {0x1.279a74590331dp-1, -0x1.279a74590331dp-1, -0x1.279a74590331dp-1},
        {0x1.93cd3a2c8198dp-1, 0x1.279a74590331ep-1, 0x1.b0cb174df99cbp-3}}},
      {{{2, 1, 0, 1, 2, 0, 0, 0, 5}},
       3,
       {0x1.ffffffffffff2p-1, 0x1.7fffffffffffcp+1, 0x1.3fffffffffffep+2},
       {{0x1.6a09e667f3bd3p-1, -0x1.6a09e667f3bc7p-1, 0x0p+0},
        {-0x1.6a09e667f3bc6p-1, -0x1.6a09e667f3bd2p-1, 0x0p+0},
        {0x0p+0, 0x0p+0, 0x1p+0}}},
      {{{1, 2, 3, 4, 5, 6, 7, 8, 10}},
       3,
       {-0x1.cfbd2d437030ep-1, 0x1.9602739699128p-3, 0x1.0b51e482ee4f6p+4},
       {{0x1.bb5023653bcd9p-1, -0x1.5ed3cb4aa44bcp-4, -0x1.f8c14de714467p-2},
        {0x1.1cf9c107835c1p-2, -0x1.a9e7d2f582023p-1, 0x1.ebb6cc6239acfp-2},
        {0x1.c9c15f0d483ccp-3, 0x1.0205294a60475p-1, 0x1.ab2b431daa7ccp-1}}},
  };
  for (const Pinned& p : pinned) {
    int count = -1;
    double values[3];
    unsigned char independent[3], done = 0;
    QORMathVector vectors[3];
    Matrix(p.m).EigenVectors(count, values, independent, vectors, done);
    // Stops before the loop, since entries from count onwards need not have been written.
    ASSERT_EQ(count, p.count) << p.m.c[0];
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(Bits(values[i]), Bits(p.values[i])) << p.m.c[0] << " " << i;
      EXPECT_EQ(Bits(vectors[i].GetX()), Bits(p.vectors[i][0])) << p.m.c[0] << " " << i;
      EXPECT_EQ(Bits(vectors[i].GetY()), Bits(p.vectors[i][1])) << p.m.c[0] << " " << i;
      EXPECT_EQ(Bits(vectors[i].GetZ()), Bits(p.vectors[i][2])) << p.m.c[0] << " " << i;
    }
  }
  // Count, flags, values and vector bits of every ordinary matrix, folded (FNV-1a).
  qortest::Digest digest;
  const std::vector<Coefficients> all = OrdinaryMatrices();
  for (const Coefficients& m : all) {
    int count = -1;
    double values[3] = {0, 0, 0};
    // All three flags are folded whatever the count is. The starting 9 gives a flag that is not
    // written a fixed value, so the digest never depends on uninitialised memory.
    unsigned char independent[3] = {9, 9, 9}, done = 9;
    QORMathVector vectors[3];
    Matrix(m).EigenVectors(count, values, independent, vectors, done);
    digest.Fold(static_cast<uint64_t>(count));
    digest.Fold(done);
    for (unsigned char f : independent) digest.Fold(f);
    for (int i = 0; i < count; ++i) {
      // A null vector would fold without complaint, so it is ruled out before its bits are taken.
      ASSERT_GT(vectors[i].SquareNorm(), 0.0);
      digest.Fold(Bits(values[i]));
      digest.Fold(Bits(vectors[i].GetX()));
      digest.Fold(Bits(vectors[i].GetY()));
      digest.Fold(Bits(vectors[i].GetZ()));
    }
  }
  EXPECT_EQ(all.size(), 3800u);
  // One number stands for all the results: a single changed bit or another folding order alters
  // it, without telling which matrix is concerned. The pinned cases above help to locate a
  // difference.
  EXPECT_EQ(digest.Value(), 0x184156ab06d42c51ull);
}

// R diag(1, 1 + s, 1 - s) R^T: the three values nearly coincide and any
// orthonormal basis is an eigenbasis. Both forms give three orthonormal
// vectors, each an eigenvector within the spread, all flagged independent.
TEST(EigenVectors, NearlyEqualValuesGiveAWholeBasis) {
  Draws draw(4096);
  for (const double spread : {1e-8, 1e-10, 1e-11, 1e-12}) {
    // The 1e-10 spread gets four times as many cases as each of the others.
    for (int n = 0; n < (spread == 1e-10 ? 4096 : 1024); ++n) {
      SCOPED_TRACE(::testing::Message() << "spread " << spread << " case " << n);
      const QORMath3x3Matrix A = Matrix(draw.Symmetric(1, 1 + spread, 1 - spread));
      int count = -1;
      double values[3];
      unsigned char independent[3], done = 0;
      QORMathVector v[3];
      A.EigenVectors(count, values, independent, v, done);
      ASSERT_EQ(count, 3);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i].Norm(), 1.0, 1e-12) << i;
        EXPECT_EQ(independent[i], 1) << i;
        // With a value between 1 - s and 1 + s, a unit vector misses being an eigenvector by at
        // most 2s. The bound of 4s leaves room for rounding: 4e-12 for the smallest spread.
        EXPECT_LE((A * v[i] - values[i] * v[i]).Norm(), 4 * spread) << i;
        for (int j = i + 1; j < 3; ++j) EXPECT_LE(std::fabs(v[i] * v[j]), 1e-9) << i << " " << j;
      }
      int count3 = -1;
      double values3[3];
      QORMathVector v3[3];
      A.EigenVectors(count3, values3, v3);
      ASSERT_EQ(count3, 3);
      // The short form has to return the same vectors, not merely another valid basis, hence the
      // comparison with exactly 0.
      for (int i = 0; i < 3; ++i) EXPECT_EQ((v3[i] - v[i]).SquareNorm(), 0.0) << i;
    }
  }
}

// A vector left null (one value counted, its vector not given by the rows)
// is flagged dependent.
TEST(EigenVectors, FlagsSayWhatIsReturned) {
  Draws draw(12);
  // Counts the null vectors met, because the flag check below runs for those alone.
  int nullOnes = 0;
  for (int n = 0; n < 512; ++n) {
    int count = -1;
    double values[3];
    unsigned char independent[3], done = 0;
    QORMathVector v[3];
    Matrix(draw.Symmetric(1, 1, 1 + 1e-12)).EigenVectors(count, values, independent, v, done);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
      const bool null = v[i].SquareNorm() == 0.0;
      nullOnes += null ? 1 : 0;
      if (null) {
        // The rule is tested in one direction: null implies flag 0. A vector that is not null may
        // carry either flag here.
        EXPECT_EQ(independent[i], 0) << n << " " << i;
      }
      if (count == 3) {
        EXPECT_FALSE(null) << n << " " << i;
      }
    }
  }
  // Without at least one null vector in the 512 draws the flag check would pass without having
  // tested anything.
  EXPECT_GT(nullOnes, 0);
}

}  // namespace
