// The AVX kernels run for real here (the processor has AVX even where the
// layer never chooses them) and are held bit for bit to the SSE2 and portable
// roads. Guard pages show that masked ends read and write nothing outside.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathAvx.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/kernels/QORAvxKernels.h"
#include "linalg/kernels/QORSolveShared.h"
#include "linalg/solve/QORLinearSetup.h"

namespace {

bool HasAvx() { return __builtin_cpu_supports("avx"); }

#define REQUIRE_AVX() \
  if (!HasAvx()) GTEST_SKIP() << "no AVX on this processor"

bool SameBits(const double* x, const double* y, size_t n) { return n == 0 || std::memcmp(x, y, n * sizeof(double)) == 0; }

// 32-byte aligned doubles with room before and after for sentinels; copies
// keep the alignment.
struct Aligned {
  explicit Aligned(size_t n) : count(n + 32), block(static_cast<double*>(std::aligned_alloc(64, (count * 8 + 63) & ~size_t(63)))) {
    std::fill(block, block + count, 0.0);
  }
  Aligned(const Aligned& o) : Aligned(o.count - 32) { *this = o; }
  Aligned& operator=(const Aligned& o) {
    if (o.count == count) std::memcpy(block, o.block, count * 8);
    return *this;
  }
  ~Aligned() { std::free(block); }
  double* at(size_t offset) { return block + 16 + offset; }
  double* begin() { return block; }
  double* end() { return block + count; }
  size_t size() const { return count; }
  size_t count;
  double* block;
};

// Two pages, the second inaccessible: data placed to end at the boundary.
struct GuardedPages {
  GuardedPages() {
    page = size_t(sysconf(_SC_PAGESIZE));
    base = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base + page, page, PROT_NONE);
  }
  ~GuardedPages() { munmap(base, 2 * page); }
  double* EndingAt(size_t doubles) { return reinterpret_cast<double*>(base + page) - doubles; }
  size_t page;
  char* base;
};

double Pattern(std::mt19937_64& rng) {
  static const double special[] = {-0.0, 0.0, std::numeric_limits<double>::denorm_min(), -1e-310};
  const uint64_t v = rng();
  if (v % 7 == 0) return special[(v >> 8) % 4];
  if (v % 11 == 0) {  // a NaN with a payload
    const uint64_t bits = 0x7FF0000000000001ull | (v & 0x000FFFFFFFFFFFF0ull) | (v & 0x8000000000000000ull);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  return double(int64_t(v >> 40)) / 1024.0;
}

class AvxKernels : public ::testing::Test {
 protected:
  void SetUp() override { QORLinearInitForAsm(0); }
};

// Every column offset, odd and even strides, sizes around the 8-block steps:
// the aligned form equals the portable copy byte for byte, pad rows +0.0.
TEST_F(AvxKernels, CopyIntoPaddedFormMatchesThePortableCopy) {
  REQUIRE_AVX();
  std::mt19937_64 rng(5);
  for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, 35, 36, 37, 40, 67})
    for (int extra : {0, 1, 2, 3, 5})
      for (int offset = 0; offset < 4; ++offset) {
        const int ld = n + extra, m = 5, p = (n + 3) & ~3;
        Aligned src(size_t(ld) * m + 8);
        double* s = src.at(size_t(offset));
        for (int i = 0; i < ld * m; ++i) s[i] = Pattern(rng);
        Aligned viaAvx(size_t(p) * m + 8), viaC(size_t(p) * m + 8);
        std::fill(viaAvx.begin(), viaAvx.end(), 3.0);
        std::fill(viaC.begin(), viaC.end(), 3.0);
        QORAlignMatrixInC(s, viaAvx.at(0), n, m, ld);
        for (int j = 0; j < m; ++j)
          for (int i = 0; i < p; ++i) viaC.at(0)[j * p + i] = i < n ? s[j * ld + i] : 0.0;
        ASSERT_TRUE(SameBits(viaAvx.begin(), viaC.begin(), viaC.size()))
            << "n " << n << " ld " << ld << " offset " << offset;
      }
}

// The masked tail never touches the double after the column: the last
// column ends at an inaccessible page, for every offset of its start.
TEST_F(AvxKernels, CopiesStayInsideTheCallersColumns) {
  REQUIRE_AVX();
  GuardedPages guard;
  for (int n : {1, 2, 3, 5, 6, 7, 13, 40})
    for (int lead = 0; lead < 4; ++lead) {
      const int p = (n + 3) & ~3;
      double* col = guard.EndingAt(size_t(n));
      double* block = col - lead;  // the caller's storage seen from a sentinel
      std::vector<double> sentinel(block, block + lead);
      for (int i = 0; i < n; ++i) col[i] = i + 1.5;
      Aligned aligned(size_t(p) + 8);
      QORAlignMatrixInC(col, aligned.at(0), n, 1, n);
      for (int i = 0; i < p; ++i) EXPECT_EQ(aligned.at(0)[i], i < n ? i + 1.5 : 0.0);
      for (int i = 0; i < n; ++i) aligned.at(0)[i] = -i;
      QORBackFromAlignInC(col, aligned.at(0), n, 1, n);
      for (int i = 0; i < n; ++i) EXPECT_EQ(col[i], -i) << "n " << n;
      EXPECT_TRUE(SameBits(block, sentinel.data(), size_t(lead)));
    }
}

// Copy back writes exactly n values per column, whatever the offset, and a
// round trip keeps -0.0, NaN payloads and subnormals.
TEST_F(AvxKernels, CopyBackWritesOnlyTheColumnValues) {
  REQUIRE_AVX();
  std::mt19937_64 rng(9);
  for (int n : {1, 2, 3, 4, 5, 9, 33, 41})
    for (int extra : {0, 1, 3})
      for (int offset = 0; offset < 4; ++offset) {
        const int ld = n + extra, m = 4, p = (n + 3) & ~3;
        Aligned src(size_t(ld) * m + 8), back(size_t(ld) * m + 8);
        for (double& v : src) v = Pattern(rng);
        for (double& v : back) v = 42.0;
        Aligned aligned(size_t(p) * m + 8);
        QORAlignMatrixInC(src.at(size_t(offset)), aligned.at(0), n, m, ld);
        QORBackFromAlignInC(back.at(size_t(offset)), aligned.at(0), n, m, ld);
        std::vector<double> expect(back.begin(), back.end());
        double* e = expect.data() + (back.at(size_t(offset)) - back.begin());
        for (int j = 0; j < m; ++j)
          for (int i = 0; i < n; ++i) e[j * ld + i] = src.at(size_t(offset))[j * ld + i];
        ASSERT_TRUE(SameBits(back.begin(), expect.data(), expect.size()))
            << "n " << n << " ld " << ld << " offset " << offset;
      }
}

TEST_F(AvxKernels, SquareFormPutsTheRightHandSidesAfterTheMatrix) {
  REQUIRE_AVX();
  const int n = 6, nrhs = 2, ld = 7;
  std::vector<double> A(size_t(ld) * n), B(size_t(ld) * nrhs);
  for (size_t i = 0; i < A.size(); ++i) A[i] = double(i);
  for (size_t i = 0; i < B.size(); ++i) B[i] = 100.0 + double(i);
  Aligned aligned(8 * (n + nrhs) + 8);
  double* bStart = nullptr;
  QORAlignSquareVectorInC(A.data(), B.data(), aligned.at(0), &bStart, n, nrhs, ld);
  EXPECT_EQ(bStart, aligned.at(0) + 48);
  for (int c = 0; c < nrhs; ++c)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bStart[c * 8 + i], i < n ? B[size_t(c * ld + i)] : 0.0);
  EXPECT_EQ(aligned.at(0)[5 * 8 + 5], A[size_t(5 * ld + 5)]);
  // n = 0 writes nothing; m = 0 copies nothing.
  std::fill(aligned.begin(), aligned.end(), 9.0);
  QORAlignMatrixInC(A.data(), aligned.at(0), 0, 3, ld);
  QORAlignMatrixInC(A.data(), aligned.at(0), 5, 0, ld);
  for (double v : aligned) EXPECT_EQ(v, 9.0);
}

TEST_F(AvxKernels, SaveAreaSlotsSitOnThirtyTwoByteBoundaries) {
  REQUIRE_AVX();
  alignas(32) unsigned char area[400], copy[400];
  unsigned char* start = area + 8;  // slots then begin 24 bytes in
  for (int i = 0; i < 400; ++i) area[i] = static_cast<unsigned char>(0xA5);
  for (int s = 0; s < 10; ++s)
    for (int b = 0; b < 16; ++b) start[24 + 32 * s + b] = static_cast<unsigned char>(s * 16 + b);
  std::memcpy(copy, area, sizeof area);
  QORAvxRestore(start);
  std::memset(start + 24, 0, 16);  // slot 0 and slot 9 wiped, then saved again
  std::memset(start + 24 + 288, 0, 16);
  QORAvxSave(start);
  EXPECT_EQ(std::memcmp(area, copy, sizeof area), 0);
  QORAvxTransition();
  QORChipWarmUp();
}

// The update equals the SSE2 worker bit for bit: groups of four with masked
// heads and tails, pairs, single columns, 1024-row blocks, targets whose
// alignment differs from the pivot column's, and rows outside untouched.
TEST_F(AvxKernels, CombineMatchesTheSse2WorkerBitForBit) {
  REQUIRE_AVX();
  std::mt19937_64 rng(3);
  for (int64_t rows : {1, 2, 3, 4, 5, 6, 17, 31, 130, 1025, 2100})
    for (int64_t ld : {rows + 4, rows + 5, rows + 6})
      for (int lead = 0; lead < 4; ++lead)
        for (int64_t cols : {0, 1, 2, 3, 4, 7, 9}) {
          Aligned a(size_t(ld * (cols + 1) + 8)), b(size_t(ld * (cols + 1) + 8));
          for (double& v : a) v = double(int64_t(rng() >> 44)) / 64.0;
          a.at(size_t(lead) + size_t(ld))[0] = -0.0;  // factor of the first column is +0.0
          a.at(size_t(lead) + size_t(ld))[1] = -0.0;
          b = a;
          double* pa = a.at(size_t(lead));
          double* pb = b.at(size_t(lead));
          QORLinearCombineAvx(0, 0, cols, pa, rows, ld, QORAvxTailMasks);
          QORLinearCombineThread(0, 0, cols, pb, rows, ld);
          ASSERT_TRUE(SameBits(a.begin(), b.begin(), a.size()))
              << "rows " << rows << " ld " << ld << " lead " << lead << " cols " << cols;
        }
}

TEST_F(AvxKernels, CombineOfAnEmptyRangeWritesNothing) {
  REQUIRE_AVX();
  std::vector<double> a(64, 1.0), b = a;
  QORLinearCombineAvx(0, 3, 3, a.data(), 7, 8, QORAvxTailMasks);
  EXPECT_TRUE(SameBits(a.data(), b.data(), a.size()));
}

// The AVX scan picks the SSE2 scan's row on columns full of ties, zeros and
// NaNs, for every length and every 16-byte offset.
TEST_F(AvxKernels, PivotScanFollowsTheSse2LaneRule) {
  REQUIRE_AVX();
  std::mt19937_64 rng(11);
  const double values[] = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, std::nan("")};
  for (int trial = 0; trial < 400; ++trial)
    for (int64_t rows = 1; rows <= 41; ++rows)
      for (int lead = 0; lead < 2; ++lead) {
        Aligned col(size_t(rows) + 8);
        double* c = col.at(size_t(lead));
        const int spread = 2 + trial % 5;
        for (int64_t i = 0; i < rows; ++i) c[i] = values[rng() % uint64_t(std::min(7, spread + (trial % 3 == 0 ? 2 : 0)))];
        double bestAvx = -5, bestSse2 = -5;
        const int64_t avx = qor::linalg::PivotAvx(c, rows, bestAvx);
        const int64_t sse2 = qor::linalg::PivotSSE2(c, rows, bestSse2);
        ASSERT_EQ(avx, sse2) << "rows " << rows << " trial " << trial;
        ASSERT_TRUE(SameBits(&bestAvx, &bestSse2, 1));
      }
}

struct PaddedSystem {
  PaddedSystem(int n, int nrhs) : n(n), nrhs(nrhs), ld((n + 3) & ~3), a(size_t(ld) * n + 8), b(size_t(ld) * nrhs + 8) {}
  int n, nrhs, ld;
  Aligned a, b;
};

PaddedSystem Random(int n, int nrhs, unsigned seed, bool graded) {
  PaddedSystem s(n, nrhs);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < s.ld; ++i) s.a.at(0)[j * s.ld + i] = i < n ? u(rng) * (graded ? std::pow(10.0, 4.0 * i / n) : 1.0) : 0.0;
  for (int c = 0; c < nrhs; ++c)
    for (int i = 0; i < s.ld; ++i) s.b.at(0)[c * s.ld + i] = i < n ? u(rng) : 0.0;
  return s;
}

int Refuse(double*, int, int, int) { return -1; }

// Same pivots, same operations: A, B and the result equal the SSE2 kernel's,
// for orders around the 4-blocks and the pool threshold, every right-hand-side
// grouping, failing steps and a refusing callback (the update runs inline).
TEST_F(AvxKernels, EliminationMatchesTheSse2KernelBitForBit) {
  REQUIRE_AVX();
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 79, 80, 81, 130})
    for (int nrhs : {0, 1, 2, 3, 4, 5})
      for (bool graded : {false, true}) {
        PaddedSystem x = Random(n, nrhs, unsigned(n * 7 + nrhs), graded), y = x;
        const int rx = QORLinearSolveA02(x.a.at(0), x.b.at(0), 0.0, n, nrhs, 1, 2, QORAvxTailMasks, &Refuse);
        const int ry = QORLinearSolveSSE2(y.a.at(0), y.b.at(0), 0.0, n, nrhs, y.ld, 1, 2, nullptr);
        ASSERT_EQ(rx, -1);
        ASSERT_EQ(rx, ry);
        ASSERT_TRUE(SameBits(x.a.begin(), y.a.begin(), x.a.size())) << "n " << n << " nrhs " << nrhs;
        ASSERT_TRUE(SameBits(x.b.begin(), y.b.begin(), x.b.size())) << "n " << n << " nrhs " << nrhs;
      }
}

TEST_F(AvxKernels, EliminationFailuresAndEdgeCases) {
  REQUIRE_AVX();
  struct Case {
    int n;
    double fill, eps;
    int expect;
  } cases[] = {
      {1, 0.0, 0.0, 0},   {1, 2.0, 0.0, -1},           {2, 0.0, 0.0, 1},  {5, 0.0, 0.0, 1},
      {3, 1.0, 1.0, 1},   {4, 1.0, std::nan(""), 1},   {6, 0.0, -1.0, 2},  // the zero pivot passes; 0 * inf then fills the next column with NaN
  };
  for (const Case& c : cases) {
    PaddedSystem x(c.n, 2), y(c.n, 2);
    for (int j = 0; j < c.n; ++j)
      for (int i = 0; i < c.n; ++i) x.a.at(0)[j * x.ld + i] = c.fill;
    for (int i = 0; i < c.n; ++i) x.b.at(0)[i] = 3.0, x.b.at(0)[x.ld + i] = -6.0;
    y.a = x.a, y.b = x.b;
    const int rx = QORLinearSolveA02(x.a.at(0), x.b.at(0), c.eps, c.n, 2, 0, 1, QORAvxTailMasks, nullptr);
    const int ry = QORLinearSolveSSE2(y.a.at(0), y.b.at(0), c.eps, c.n, 2, y.ld, 0, 1, nullptr);
    EXPECT_EQ(rx, c.expect) << "n " << c.n;
    EXPECT_EQ(rx, ry);
    EXPECT_TRUE(SameBits(x.a.begin(), y.a.begin(), x.a.size()));
    EXPECT_TRUE(SameBits(x.b.begin(), y.b.begin(), x.b.size()));
  }
  PaddedSystem one(1, 1);
  one.a.at(0)[0] = 4.0, one.b.at(0)[0] = 2.0;
  EXPECT_EQ(QORLinearSolveA02(one.a.at(0), one.b.at(0), 0.0, 1, 1, 0, 1, QORAvxTailMasks, nullptr), -1);
  EXPECT_EQ(one.b.at(0)[0], 0.5);
  EXPECT_EQ(QORLinearSolveA02(nullptr, nullptr, 0.0, 0, 1, 0, 1, QORAvxTailMasks, nullptr), -1);
}

std::vector<std::pair<int, int>> g_calls;  // (rows below the pivot, thread level) per callback

int Record(double*, int count, int ld, int t) {
  EXPECT_EQ(ld, 164);
  g_calls.push_back({count, t});
  return -1;  // not run: the kernel does the step itself
}

// The pool gets exactly the steps with 80 rows or more, and the thread level
// falls at the thresholds: t = 3 holds at r = 160, is 2 from r = 159 and 1
// from r = 112.
TEST_F(AvxKernels, CallbackStepsAndThreadLevel) {
  REQUIRE_AVX();
  PaddedSystem x = Random(161, 1, 5, false);
  g_calls.clear();
  ASSERT_EQ(QORLinearSolveA02(x.a.at(0), x.b.at(0), 0.0, 161, 1, 3, 8, QORAvxTailMasks, &Record), -1);
  ASSERT_EQ(g_calls.size(), size_t(81));
  for (const auto& [r, t] : g_calls) EXPECT_EQ(t, r >= 160 ? 3 : r >= 113 ? 2 : 1) << "r " << r;
  EXPECT_EQ(g_calls.front().first, 160);
  EXPECT_EQ(g_calls.back().first, 80);
  g_calls.clear();
  PaddedSystem one = Random(161, 1, 5, false);
  QORLinearSolveA02(one.a.at(0), one.b.at(0), 0.0, 161, 1, 3, 1, QORAvxTailMasks, &Record);
  EXPECT_TRUE(g_calls.empty());  // a pool of one thread is never asked
}

}  // namespace

// Through the entry point with the flag forced, on the pool of this process
// (OMP_NUM_THREADS 1..4 in the pool_threads entries): the AVX road's bits do
// not depend on the thread count and equal the serial SSE2 kernel's.
TEST(SolveThreads, AvxRoadGivesTheSerialSse2Bits) {
  if (!HasAvx()) GTEST_SKIP() << "no AVX on this processor";
  QORLinearInitForAsm(1);
  for (int n : {81, 200, 333}) {
    PaddedSystem x = Random(n, 3, unsigned(n), true), y = x;
    const int saved = QORIsAVX;
    QORIsAVX = 6;
    const int rx = QORLinearSolve(x.a.at(0), x.b.at(0), 0.0, n, 3, 0);
    QORIsAVX = saved;
    const int ry = QORLinearSolveSSE2(y.a.at(0), y.b.at(0), 0.0, n, 3, y.ld, 0, 1, nullptr);
    EXPECT_EQ(rx, -1);
    EXPECT_EQ(ry, -1);
    EXPECT_TRUE(SameBits(x.a.begin(), y.a.begin(), x.a.size())) << "n " << n;
    EXPECT_TRUE(SameBits(x.b.begin(), y.b.begin(), x.b.size())) << "n " << n;
  }
}
