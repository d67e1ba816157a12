// The product through its entry: every shape class, both transpositions,
// accumulate and overwrite, the argument checks and the override switches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GemmTestSupport.h"
#include "QORMathematics/QORMatrixMult.h"
#include "linalg/gemm/QORMatrixEngine.h"

#ifdef QOR_HAVE_REFERENCE_BLAS
// Runs whole products through QORMatrixMult and holds the results to a reference: the long double
// sum in CheckProduct, the bits of the portable QORMatrixMultC or, where a reference BLAS is
// linked, dgemm_. A test keeps the starting C in one operand and gives the product a copy, so the
// check can tell accumulating from overwriting and notice changed padding. Forcing calls affect
// the products that follow them, so the tests that force a slot or packing set undo it before they
// end. The last test also inspects the engine that its products leave behind.
extern "C" void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
                       const double* a, const int* lda, const double* b, const int* ldb, const double* beta,
                       double* c, const int* ldc, size_t, size_t);
#endif

using namespace gemmtest;

namespace {

// The result is m x n, and k is the length of the sum behind each element.
struct Shape {
  int m, n, k;
};

// Shapes whose blocks cross the table's class boundaries and the block sizes.
std::vector<Shape> Shapes() {
  const int small[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 63, 64, 65};
  std::vector<Shape> s;
  // The filter thins the cube of sizes but keeps every thin shape. For example 4, 4, 4 gives 28 +
  // 12 + 4 = 44, divisible by 4, and stays; 5, 5, 5 gives 55 and is dropped.
  for (int m : small)
    for (int n : small)
      for (int k : small)
        if ((m * 7 + n * 3 + k) % 4 == 0 || m <= 2 || n <= 2 || k <= 2) s.push_back({m, n, k});
  // These sit at or one off powers of two such as 128, 256, 1024 and 2048, or stretch one
  // dimension while the others stay small.
  for (Shape x : {Shape{255, 3, 129}, Shape{256, 1, 128}, Shape{257, 5, 127}, Shape{300, 10, 200},
                  Shape{70, 1025, 130}, Shape{9, 1024, 3}, Shape{513, 6, 257}, Shape{4, 2049, 9},
                  Shape{255, 17, 255}, Shape{1, 1, 1000}, Shape{129, 33, 1}, Shape{6, 1, 300}})
    s.push_back(x);
  return s;
}

// The pair is (transpose A, accumulate into C), each 0 or 1.
class GemmShapes : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(GemmShapes, MatchLongDoubleAndReferenceBlas) {
  const bool trans = std::get<0>(GetParam()) != 0;
  const int acc = std::get<1>(GetParam());
  int64_t failures = 0;
  uint32_t seed = 1;
  for (const Shape& s : Shapes()) {
    // Pads and offsets vary the leading dimensions' parity and the alignment.
    const int64_t pad = seed % 3, offset = (seed >> 1) % 2;
    Operand A = MakeA(s.m, s.k, trans, pad, offset, seed++);
    Operand B(s.k, s.n, (pad + 1) % 3, offset ^ 1, seed++);
    // C0 stays untouched: it supplies the old values for accumulation and the guard values that
    // CheckProduct compares outside the m x n block.
    Operand C0(s.m, s.n, pad, offset, seed++);
    Operand C = C0;
    Mult(A, B, C, s.m, s.n, s.k, trans, acc);
    const int64_t bad = CheckProduct(A, B, C0, C, s.m, s.n, s.k, trans, acc != 0);
    if (bad != 0) ADD_FAILURE() << "m " << s.m << " n " << s.n << " k " << s.k << ": " << bad << " elements";
    failures += bad;
#ifdef QOR_HAVE_REFERENCE_BLAS
    // The reference starts from the same old C, so beta 1 accumulates onto the same values and
    // beta 0 overwrites them.
    Operand R = C0;
    const double one = 1.0, beta = acc ? 1.0 : 0.0;
    const int lda = int(A.ld), ldb = int(B.ld), ldc = int(R.ld);
    // The two trailing ones are the lengths of the character arguments, which Fortran compilers
    // pass by value at the end.
    dgemm_(trans ? "T" : "N", "N", &s.m, &s.n, &s.k, &one, A.data, &lda, B.data, &ldb, &beta, R.data, &ldc, 1, 1);
    double worst = 0.0;
    for (int j = 0; j < s.n; ++j)
      for (int i = 0; i < s.m; ++i) worst = std::max(worst, std::fabs(R.at(i, j) - C.at(i, j)));
    // Entries lie within [-1, 1], so |C0| plus the sum of |a||b| is at most k + 1. Each result may
    // be off by (k + 2) * 2^-52 times that, two results by twice as much, and the factor 4 leaves
    // slack.
    EXPECT_LE(worst, 4.0 * (s.k + 2) * 0x1p-52 * (s.k + 1)) << "m " << s.m << " n " << s.n << " k " << s.k;
#endif
    // The count runs over all shapes so far; past 20 bad elements more output would add nothing.
    if (failures > 20) break;
  }
}

INSTANTIATE_TEST_SUITE_P(TransAcc, GemmShapes, ::testing::Combine(::testing::Values(0, 1), ::testing::Values(0, 1)));

// With acc = 0 and k = 0 the entry must leave C alone. This differs from dgemm, which clears C
// when beta is 0.
TEST(Gemm, EmptyShapesAndShortLeadingDimensionsWriteNothing) {
  Operand A(8, 8, 0, 0, 1), B(8, 8, 0, 0, 2), C(8, 8, 0, 0, 3);
  const Operand before = C;
  struct Case {
    int m, n, k, lda, ldb, ldc, trans;
  };
  // After the empty and negative sizes, each case has one leading dimension too short: lda 7 < m,
  // lda 5 < k with A transposed, ldb 7 < k, ldc 7 < m.
  for (const Case c : {Case{0, 8, 8, 8, 8, 8, 0}, Case{8, 0, 8, 8, 8, 8, 0}, Case{8, 8, 0, 8, 8, 8, 0},
                       Case{-1, 8, 8, 8, 8, 8, 1}, Case{8, 8, 8, 7, 8, 8, 0}, Case{8, 8, 6, 5, 8, 8, 1},
                       Case{8, 8, 8, 8, 7, 8, 0}, Case{8, 8, 8, 8, 8, 7, 1}}) {
    int m = c.m, n = c.n, k = c.k, lda = c.lda, ldb = c.ldb, ldc = c.ldc, trans = c.trans, acc = 0;
    QORMatrixMult(A.data, B.data, C.data, &m, &n, &k, &lda, &ldb, &ldc, &trans, &acc);
    EXPECT_TRUE(SameBits(C, before)) << c.m << " " << c.n << " " << c.k << " lda " << c.lda;
  }
  // A transposed only needs lda >= k: 8 x 8 result from a 6 x 8 stored A.
  Operand At(6, 8, 0, 0, 4);
  int m = 8, n = 8, k = 6, lda = 6, ldb = 8, ldc = 8, trans = 1, acc = 0;
  QORMatrixMult(At.data, B.data, C.data, &m, &n, &k, &lda, &ldb, &ldc, &trans, &acc);
  // The rejected calls left C equal to before, so before can still serve as the starting C here.
  EXPECT_EQ(CheckProduct(At, B, before, C, 8, 8, 6, true, false), 0);
}

// NaN survives both addition and multiplication by zero, so an overwrite that reads the old C in
// its sum shows up. CheckProduct counts a NaN element as bad because its comparison is negated.
TEST(Gemm, OverwriteIgnoresNaNInC) {
  for (int trans : {0, 1})
    for (Shape s : {Shape{3, 5, 1}, Shape{20, 2, 2}, Shape{5, 7, 40}, Shape{300, 9, 130}}) {
      Operand A = MakeA(s.m, s.k, trans, 1, 0, 11), B(s.k, s.n, 0, 1, 12);
      Operand C0(s.m, s.n, 2, 0, 13);
      for (int64_t j = 0; j < s.n; ++j)
        for (int64_t i = 0; i < s.m; ++i) C0.at(i, j) = std::numeric_limits<double>::quiet_NaN();
      Operand C = C0;
      Mult(A, B, C, s.m, s.n, s.k, trans, 0);
      EXPECT_EQ(CheckProduct(A, B, C0, C, s.m, s.n, s.k, trans, false), 0) << s.m << " " << s.k;
    }
}

// Forced slots: each valid slot of the right orientation gives op(A)*B;
// slots 3 and 6 (and 0) keep the portable product's order bit for bit.
TEST(Gemm, ForcedSlotsAndTheFallbackOfSlotsWithoutKernel) {
  struct Force {
    int slot, trans;
    bool portableBits;
  };
  const Shape shapes[] = {{1, 1, 1}, {17, 3, 5}, {300, 10, 200}, {7, 1025, 3}, {64, 16, 129}};
  // Whatever number is forced, the product must stay within the rounding bound; only the entries
  // marked true must also match the portable bits.
  for (const Force f : {Force{0, 0, true}, Force{1, 0, false}, Force{3, 0, true}, Force{4, 0, false},
                        Force{6, 0, true}, Force{1, 1, false}, Force{4, 1, false}, Force{7, 1, false},
                        Force{8, 1, false}, Force{30, 1, false}, Force{2, 0, false}, Force{5, 1, false},
                        Force{63, 0, false}, Force{64, 1, false}, Force{1000, 0, false}}) {
    for (const Shape& s : shapes) {
      Operand A = MakeA(s.m, s.k, f.trans, 1, 1, 21), B(s.k, s.n, 1, 0, 22), C0(s.m, s.n, 1, 1, 23);
      Operand C = C0;
      // The forced slot holds until the call with -1, which must come before the next product that
      // should choose for itself.
      QORMatrixFixAlgo(f.slot);
      Mult(A, B, C, s.m, s.n, s.k, f.trans, 1);
      QORMatrixFixAlgo(-1);
      EXPECT_EQ(CheckProduct(A, B, C0, C, s.m, s.n, s.k, f.trans, true), 0) << "slot " << f.slot << " m " << s.m;
      if (f.portableBits) {
        // P starts from the same C0, and SameBits compares the whole storage, so padding has to
        // agree as well.
        Operand P = C0;
        const int64_t one = 1;
        QORMatrixMultC(A.data, B.data, P.data, s.m, s.n, s.k, A.ld, B.ld, P.ld, &one);
        EXPECT_TRUE(SameBits(C, P)) << "slot " << f.slot << " m " << s.m << " k " << s.k;
      }
    }
  }
}

// A valid slot of the wrong orientation reads A as the slot does.
TEST(Gemm, ForcedSlotOfTheOtherOrientationReadsAUntransposed) {
  // A is square, so its leading dimension is valid in either orientation and the call gets past
  // the argument checks.
  Operand A(6, 6, 0, 0, 31), B(6, 4, 0, 0, 32), C0(6, 4, 0, 0, 33);
  Operand C = C0;
  QORMatrixFixAlgo(3);
  // The call asks for a transposed A, yet the expected result below is the untransposed product.
  Mult(A, B, C, 6, 4, 6, 1, 1);
  QORMatrixFixAlgo(-1);
  Operand P = C0;
  const int64_t one = 1;
  QORMatrixMultC(A.data, B.data, P.data, 6, 4, 6, 6, 6, 6, &one);
  EXPECT_TRUE(SameBits(C, P));
}

// The AMD packing set gives the same bits.
TEST(Gemm, VendorSetOfThePackersChangesNoBit) {
  for (int trans : {0, 1})
    for (int slot : {1, 4}) {
      // All three sizes are odd, so leftover rows, columns and depth pass through both packing
      // sets.
      Operand A = MakeA(37, 45, trans, 1, 1, 41), B(45, 11, 0, 1, 42), C0(37, 11, 1, 0, 43);
      Operand C1 = C0, C2 = C0;
      QORMatrixFixAlgo(slot);
      QORMatrixFixAmd(0);
      Mult(A, B, C1, 37, 11, 45, trans, 0);
      QORMatrixFixAmd(1);
      Mult(A, B, C2, 37, 11, 45, trans, 0);
      QORMatrixFixAmd(0);
      QORMatrixFixAlgo(-1);
      EXPECT_TRUE(SameBits(C1, C2)) << slot << " " << trans;
    }
}

// Each process of the pool_threads entries has its own engine size.
TEST(GemmThreads, ProductsThroughEveryThreadCount) {
  Operand A(300, 140, 1, 0, 81), B(140, 70, 0, 1, 82), C0(300, 70, 1, 1, 83);
  Operand C = C0;
  Mult(A, B, C, 300, 70, 140, 0, 1);
  EXPECT_EQ(CheckProduct(A, B, C0, C, 300, 70, 140, false, true), 0);
  Operand At(140, 300, 0, 0, 84);
  Operand D = C0;
  Mult(At, B, D, 300, 70, 140, 1, 0);
  EXPECT_EQ(CheckProduct(At, B, C0, D, 300, 70, 140, true, false), 0);
  using namespace qor::linalg::gemm;
  // The engine's fields may be read only once it exists, so the products come first and this
  // assertion stops the test otherwise.
  ASSERT_TRUE(g_engineMade);
  // With two or more threads each record owns its three copies and the engine's first area stays
  // null; with one thread it is the other way round.
  if (g_engine->threadCount >= 2) {
    ASSERT_NE(g_engine->records, nullptr);
    for (int t = 0; t < g_engine->threadCount; ++t)
      for (int kind = 0; kind < 3; ++kind) EXPECT_NE(g_engine->records[t].copies[kind], nullptr);
    EXPECT_EQ(g_engine->areas[0], nullptr);
  } else {
    EXPECT_EQ(g_engine->records, nullptr);
    EXPECT_NE(g_engine->areas[0], nullptr);
  }
}

}  // namespace
