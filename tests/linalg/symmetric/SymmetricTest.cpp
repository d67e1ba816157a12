// The triangle mirror (serial, portable and in pool bands) and the packed
// Cholesky factorisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathSymmetric.h"
#include "linalg/solve/QORLinearSetup.h"

namespace {

using Mirror = void (*)(double*, int, int);

// Distinct values, the strict lower triangle and the rows past n marked.
std::vector<double> Matrix(int n, int ld) {
  // For n = 0 one column is still allocated, so the buffer is never empty.
  std::vector<double> a(size_t(ld) * size_t(n > 0 ? n : 1) + 2);
  for (size_t i = 0; i < a.size(); ++i) a[i] = double(i) + 0.5;
  if (n > 2) a[1 + size_t(ld) * 2] = -0.0;  // A(1, 2) mirrors as -0.0
  return a;
}

// Plain reference for the mirror on column-major storage: with ld 4 and offset 0, A(2, 1) at index
// 2 + 4 = 6 takes A(1, 2) from index 1 + 8 = 9. Reads stay above the diagonal and writes below it,
// so the loop order does not matter. The by-value argument leaves the caller's matrix as it was.
std::vector<double> Mirrored(std::vector<double> a, int n, int ld, size_t offset) {
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < r; ++k) a[offset + size_t(r) + size_t(k) * ld] = a[offset + size_t(k) + size_t(r) * ld];
  return a;
}

// Runs one mirror over sizes around 64, padded columns and both offsets; an offset of one double
// moves the start by 8 bytes and so changes its 16-byte alignment.
void ExpectMirrors(Mirror mirror, const char* name) {
  for (int n : {0, 1, 2, 3, 5, 63, 64, 65, 130, 301})
    for (int extra : {0, 1, 3})
      for (size_t offset : {size_t(0), size_t(1)}) {
        const int ld = n + extra;
        // Allocating with ld + 1 leaves room for the offset and spare values behind the mirrored
        // area. As the whole buffer is compared, a write to the diagonal, the padding or past the
        // last column shows up too.
        std::vector<double> a = Matrix(n, ld + 1);
        const std::vector<double> expect = Mirrored(a, n, ld, offset);
        mirror(a.data() + offset, n, ld);
        ASSERT_EQ(std::memcmp(a.data(), expect.data(), a.size() * sizeof(double)), 0)
            << name << " n " << n << " ld " << ld << " offset " << offset;
      }
}

TEST(TriangleMirror, MirrorsTheStrictUpperTriangleOnly) {
  ExpectMirrors(&QORTransposeTriangle, "sse2");
  ExpectMirrors(&QORTransposeTriangC, "portable");
}

TEST(TriangleMirror, BandsOfEqualArea) {
  // The count is input as well as output: 0 differs from the 4 bands asked for, so the first call
  // fills the table.
  int64_t count = 0;
  int bounds[65];
  float table[65];
  QORTriangleRepartition(1000, 4, &count, bounds, table);
  EXPECT_EQ(count, 4);
  // The area up to column c grows with c squared, so bound i is 1000 * sqrt(i / 4): sqrt(0.5)
  // gives 707 and sqrt(0.75) gives 866.
  const int expect[] = {0, 500, 707, 866, 1000};
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(bounds[i], expect[i]);
  table[1] = 0.75f;  // kept for the same count, so the bound follows it
  QORTriangleRepartition(1000, 4, &count, bounds, table);
  EXPECT_EQ(bounds[1], 750);
  QORTriangleRepartition(10, 100, &count, bounds, table);  // at most 64 bands
  EXPECT_EQ(count, 64);
  EXPECT_EQ(bounds[64], 10);
  // Ten columns cannot fill 64 bands, so neighbouring bounds may be equal but must not go down.
  for (int i = 0; i < 64; ++i) EXPECT_LE(bounds[i], bounds[i + 1]);
}

TEST(TriangleMirror, DispatchNeedsTheContext) {
  // The context is global to the process, so this case can only be checked before another test has
  // made it.
  if (QORLinearContext != nullptr) GTEST_SKIP() << "context already made in this process";
  std::vector<double> a = Matrix(70, 70);
  const std::vector<double> before = a;
  EXPECT_EQ(QORTransposeTriDispatch(a.data(), 70, 70), -1);
  EXPECT_EQ(a, before);
}

}  // namespace

// In the pool_threads entries (OMP_NUM_THREADS 1..4): the band split gives the
// serial result, also when the mirror is called from inside pool work, where
// the dispatcher could only run one band.
TEST(SymmetricThreads, BandsGiveTheSerialResult) {
  ExpectMirrors(&QORTransposeTriangle, "sse2");
  ExpectMirrors(&QORTransposeTriangC, "portable");
  QORLinearInitForAsm(1);
  ASSERT_NE(QORLinearContext, nullptr);
  struct Inside {
    std::vector<double> a = Matrix(200, 201);
    static void Range(void* self, int64_t thread, int64_t, int64_t) {
      // Only thread 0 mirrors, since the threads share one matrix and would otherwise write it at
      // the same time.
      if (thread == 0) QORTransposeTriangle(static_cast<Inside*>(self)->a.data(), 200, 201);
    }
  } inside;
  // Taken before the dispatch, because the mirror changes inside.a in place.
  const std::vector<double> expect = Mirrored(inside.a, 200, 201, 0);
  QORMathPoolThread* pool = QORLinearContext->pool;
  // The object and its function have to be set before the dispatcher starts the threads that call
  // them.
  pool->SetStobAlgo(&inside, &Inside::Range);
  pool->OwordDispatcher(pool->GetMaxThreads());
  EXPECT_EQ(inside.a, expect);
}

namespace {

struct Packed {
  std::vector<double> a;
  int n;
  double& at(int i, int j) { return a[size_t(i * (i + 1) / 2 + j)]; }  // 0-based, j <= i
};

// Builds M * M^T + n * I. The product has no negative eigenvalue and the added n lifts them all to
// at least n, so the factorisation has to succeed.
Packed RandomSpd(int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> m(size_t(n) * n);
  for (double& v : m) v = u(rng);
  Packed p{std::vector<double>(size_t(n) * (n + 1) / 2), n};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) s += m[size_t(i * n + k)] * m[size_t(j * n + k)];
      p.at(i, j) = s;
    }
  return p;
}

// Calls the entry point with a 1-based first row. The return value is the call's own status; a
// rejected pivot is reported through info and bad.
int64_t Factor(Packed& p, int first, double eps, int& info, double& bad) {
  int n = p.n;
  // Values no factorisation here would give, so an output left unwritten is noticed.
  info = -99, bad = 12345.0;
  return Cholesky(nullptr, &first, &n, &eps, p.a.data(), &info, &bad);
}

TEST(Cholesky, StatedExamples) {
  int info;
  double bad;
  Packed one{{4.0}, 1};
  EXPECT_EQ(Factor(one, 1, 0.0, info, bad), 0);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(one.a, std::vector<double>({2.0}));
  Packed two{{4.0, 2.0, 5.0}, 2};
  EXPECT_EQ(Factor(two, 1, 0.0, info, bad), 0);
  EXPECT_EQ(two.a, std::vector<double>({2.0, 1.0, 2.0}));
  // Row 2 gives 6 / 2 = 3 and the pivot 1 - 3 * 3 = -8. The 3 is stored, but the diagonal keeps
  // its 1.
  Packed fails{{4.0, 6.0, 1.0}, 2};
  EXPECT_EQ(Factor(fails, 1, 0.0, info, bad), 0);
  EXPECT_EQ(info, 2);
  EXPECT_EQ(bad, -8.0);
  EXPECT_EQ(fails.a, std::vector<double>({2.0, 3.0, 1.0}));
  // A pivot equal to the threshold is rejected too, here 0 against 0.
  Packed zero{{0.0, 1.0, 1.0}, 2};
  EXPECT_EQ(Factor(zero, 1, 0.0, info, bad), 0);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(bad, 0.0);
  EXPECT_EQ(zero.a, std::vector<double>({0.0, 1.0, 1.0}));
  Packed nan{{4.0, 2.0, std::nan("")}, 2};
  Factor(nan, 1, 0.0, info, bad);
  EXPECT_EQ(info, 2);
  EXPECT_TRUE(std::isnan(bad));
  // Starting at row 3 of 2 leaves nothing to do, which counts as success.
  Packed past{{4.0, 2.0, 5.0}, 2};
  EXPECT_EQ(Factor(past, 3, 0.0, info, bad), 0);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(past.a, std::vector<double>({4.0, 2.0, 5.0}));
  Packed below{{4.0, 2.0, 5.0}, 2};  // a start row below 1 starts at row 1
  Factor(below, 0, 0.0, info, bad);
  EXPECT_EQ(below.a, std::vector<double>({2.0, 1.0, 2.0}));
}

// Orders around the two-column steps: L * L^T gives A back, and a resumed
// factorisation gives the single call's bits.
TEST(Cholesky, FactorsAndResumes) {
  for (int n : {1, 2, 3, 4, 5, 8, 9, 17, 40, 101}) {
    const Packed original = RandomSpd(n, unsigned(n));
    Packed whole = original;
    int info;
    double bad;
    Factor(whole, 1, 0.0, info, bad);
    ASSERT_EQ(info, 0) << n;
    double worst = 0, scale = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        // The sum stops at column j because the factor is zero right of its diagonal. Long double
        // keeps the check's own rounding small where that type is wider than double.
        long double s = 0;
        for (int k = 0; k <= j; ++k) s += (long double)whole.at(i, k) * whole.at(j, k);
        worst = std::max(worst, double(std::fabs(s - original.a[size_t(i * (i + 1) / 2 + j)])));
        scale = std::max(scale, std::fabs(original.a[size_t(i * (i + 1) / 2 + j)]));
      }
    // The allowed error grows with the largest entry and with the order, as rounding does.
    EXPECT_LT(worst, 1e-14 * scale * n) << n;
    if (n >= 4) {
      Packed resumed = original;
      // The first n - 1 packed rows are a complete matrix of their own: for n = 4, the first 6 of
      // 10 values. They are factorised alone and copied back, so the resumed call only has row n
      // left.
      Packed head{std::vector<double>(resumed.a.begin(), resumed.a.begin() + (n - 1) * n / 2), n - 1};
      Factor(head, 1, 0.0, info, bad);
      std::copy(head.a.begin(), head.a.end(), resumed.a.begin());
      Factor(resumed, n, 0.0, info, bad);
      EXPECT_EQ(info, 0);
      EXPECT_EQ(std::memcmp(resumed.a.data(), whole.a.data(), whole.a.size() * sizeof(double)), 0) << n;
    }
  }
}

}  // namespace
