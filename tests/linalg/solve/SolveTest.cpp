/*
 * Runs the dense solvers on systems built from a seed and judges them by backward error, by small
 * cases with known answers, or by comparing the bits of two runs. The solve overwrites A and B, so
 * a test copies its System first when it needs the original or a second run. A return of -1 means
 * solved; 0 and above names the row of a failed pivot. Processor and thread settings are globals
 * of the process, so a case that forces one puts it back. The rest checks set-up, the column
 * update, aligned copies, sign flips and dot products.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathDotProducts.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/solve/QORLinearSetup.h"

namespace {

using Solver = int (*)(double*, double*, double, int, int, int);

// Column-major storage with one stride for both matrices: element (i, j) is at i + j * ld, and ld
// may exceed n.
struct System {
  int n = 0, nrhs = 0, ld = 0;
  std::vector<double> A, B;
  double& a(int i, int j) { return A[size_t(i) + size_t(j) * ld]; }
  double& b(int i, int c) { return B[size_t(i) + size_t(c) * ld]; }
};

// Random entries; graded: row i scaled by 10^(4 i / n), so pivots vary widely.
System MakeSystem(int n, int nrhs, int ld, bool graded, unsigned seed) {
  System s;
  s.n = n, s.nrhs = nrhs, s.ld = ld;
  s.A.assign(size_t(ld) * n, 7.0);  // pad rows hold junk that must not matter
  s.B.assign(size_t(ld) * nrhs, 7.0);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Draws follow the n rows only, not ld, so one seed gives the same system at any stride. The
  // tests that compare different strides rely on it. Graded with n = 80, row 40 is scaled by 10^2.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) s.a(i, j) = u(rng) * (graded ? std::pow(10.0, 4.0 * i / n) : 1.0);
  for (int c = 0; c < nrhs; ++c)
    for (int i = 0; i < n; ++i) s.b(i, c) = u(rng);
  return s;
}

// Normwise backward error of X for the original system.
double BackwardError(System original, const std::vector<double>& X) {
  const int n = original.n, ld = original.ld;
  // Uses the largest absolute row sum for A and the largest absolute entry for vectors, and
  // returns the worst right-hand side.
  double worst = 0, normA = 0;
  for (int i = 0; i < n; ++i) {
    double row = 0;
    for (int j = 0; j < n; ++j) row += std::fabs(original.a(i, j));
    normA = std::max(normA, row);
  }
  for (int c = 0; c < original.nrhs; ++c) {
    double normX = 0, normB = 0, normR = 0;
    for (int i = 0; i < n; ++i) {
      // Summed in long double, which is wider than double on x86 Linux, so rounding in the check
      // itself stays well below the error being measured.
      long double r = original.b(i, c);
      for (int j = 0; j < n; ++j) r -= (long double)original.a(i, j) * X[size_t(j) + size_t(c) * ld];
      normR = std::max(normR, double(std::fabs(r)));
      normX = std::max(normX, std::fabs(X[size_t(i) + size_t(c) * ld]));
      normB = std::max(normB, std::fabs(original.b(i, c)));
    }
    worst = std::max(worst, normR / (normA * normX + normB));
  }
  return worst;
}

bool SameBits(const std::vector<double>& x, const std::vector<double>& y) {
  // memcmp rather than ==, so that -0.0 differs from 0.0 and equal NaN bits count as the same.
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

TEST(Solve, BackwardErrorIsSmallOnRandomAndGradedSystems) {
  for (Solver solve : {&QORLinearSolve, &QORLinearSolveC})
    for (int n : {1, 2, 3, 79, 80, 81, 200})
      for (bool graded : {false, true})
        for (int nrhs : {1, 3}) {
          System s = MakeSystem(n, nrhs, n + (n % 2), graded, 17u * n + nrhs);
          System original = s;
          const int r = solve(s.A.data(), s.B.data(), 0.0, n, nrhs, s.ld);
          ASSERT_EQ(r, -1) << "n " << n;
          EXPECT_LT(BackwardError(original, s.B), 1e-15 * (10 + n)) << "n " << n << " graded " << graded;
        }
}

TEST(Solve, FailingStepReportsThePivotRow) {
  for (Solver solve : {&QORLinearSolve, &QORLinearSolveC}) {
    const bool portable = solve == &QORLinearSolveC;
    // Rows (2, 4) and (1, 2): step 0 leaves an exact 0 in A[1][1].
    double A[4] = {2, 1, 4, 2}, B[2] = {1, 1};
    // Row 1 becomes 2 - 0.5 * 4 = 0, which is not above eps = 0, so the result is row 1.
    EXPECT_EQ(solve(A, B, 0.0, 2, 1, 2), 1);
    // The zero matrix: the SSE2 kernel's lanes report the lower row on a tie.
    double Z[9] = {}, BZ[3] = {1, 2, 3};
    EXPECT_EQ(solve(Z, BZ, 0.0, 3, 1, 3), portable ? 0 : 1);
    EXPECT_EQ(BZ[0], 1.0);  // nothing of the failing step was written
    // A largest candidate equal to eps fails; just above it passes.
    double E[1] = {-0.5}, BE[1] = {1};
    EXPECT_EQ(solve(E, BE, 0.5, 1, 1, 1), 0);
    EXPECT_EQ(E[0], -0.5);
    EXPECT_EQ(solve(E, BE, 0.49, 1, 1, 1), -1);
    // The solver multiplies by the reciprocal of the pivot, which can round differently from a
    // division, so the expected value is written in the same form.
    EXPECT_EQ(BE[0], 1.0 * (1.0 / -0.5));
    // A near-singular 3x3: the third step fails at row 2.
    double N[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1e-14}, BN[3] = {1, 1, 1};
    EXPECT_EQ(solve(N, BN, 1e-12, 3, 1, 3), 2);
  }
}

TEST(Solve, RowExchangeKeepsTheComponentsInOrder) {
  for (Solver solve : {&QORLinearSolve, &QORLinearSolveC}) {
    // 0*x + 1*y = 3, 2*x + 0*y = 4.
    double A[4] = {0, 2, 1, 0}, B[2] = {3, 4};
    EXPECT_EQ(solve(A, B, 0.0, 2, 1, 2), -1);
    // B comes back in the order of the unknowns, x = 4 / 2 and y = 3 / 1, although the rows were
    // exchanged.
    EXPECT_EQ(B[0], 2.0);
    EXPECT_EQ(B[1], 3.0);
  }
  double A[1] = {4}, B[2] = {2, 6};
  EXPECT_EQ(QORLinearSolve(A, B, 0.0, 1, 2, 1), -1);
  EXPECT_EQ(B[1], 6.0 * (1.0 / 4.0));
  EXPECT_EQ(A[0], 4.0 * (1.0 / 4.0));
}

TEST(Solve, EmptyProblemsAndRefusedLeadingDimensions) {
  double A[4] = {1, 2, 3, 4}, B[2] = {5, 6};
  EXPECT_EQ(QORLinearSolve(A, B, 0.0, 0, 1, 0), -1);
  EXPECT_EQ(QORLinearSolveC(A, B, 0.0, -3, 1, 0), -1);
  EXPECT_EQ(A[0], 1.0);
  // nrhs 0 eliminates A alone and leaves B.
  EXPECT_EQ(QORLinearSolve(A, B, 0.0, 2, 0, 2), -1);
  EXPECT_EQ(B[0], 5.0);
  // ld below the order: refused before anything is touched.
  double C[4] = {1, 2, 3, 4}, D[2] = {5, 6};
  for (Solver solve : {&QORLinearSolve, &QORLinearSolveC}) {
    // A refusal returns 0, the same number as a pivot failure at row 0, so the result alone does
    // not tell them apart.
    EXPECT_EQ(solve(C, D, 0.0, 2, 1, 1), 0);
    EXPECT_EQ(C[1], 2.0);
    EXPECT_EQ(D[0], 5.0);
  }
}

TEST(Solve, LeadingDimensionIsOnlyAStride) {
  for (Solver solve : {&QORLinearSolve, &QORLinearSolveC})
    for (int n : {7, 81, 130}) {
      std::vector<double> reference;
      for (int pad : {0, 1, 4}) {
        System s = MakeSystem(n, 3, n + pad, false, 5u + n);
        ASSERT_EQ(solve(s.A.data(), s.B.data(), 0.0, n, 3, s.ld), -1);
        std::vector<double> x;
        for (int c = 0; c < 3; ++c) x.insert(x.end(), s.B.begin() + c * s.ld, s.B.begin() + c * s.ld + n);
        if (reference.empty())
          reference = x;
        else
          EXPECT_TRUE(SameBits(x, reference)) << "n " << n << " pad " << pad;
      }
    }
}

// The AVX branch of the entry point is taken on aligned, padded data when the
// flag is set; other data goes through the SSE2 kernel and reports -2.
TEST(Solve, EntryChoosesTheRoadByFlagAndLayout) {
  // Set-up comes first because a solve runs it when it is not ready, and that should not happen
  // while the flag is forced.
  QORLinearInitForAsm(0);
  const int saved = QORIsAVX;
  const int n = 10;
  System s = MakeSystem(n, 2, 12, false, 99);
  System other = MakeSystem(n, 2, 14, false, 99);  // ld n + 4: not the padded form
  void* buffer = nullptr;
  int capacity = 0;
  double* alignedB = nullptr;
  double* alignedA = QORAlignSqVector(s.A.data(), s.B.data(), &buffer, &alignedB, &capacity, n, 2, 12);
  ASSERT_NE(alignedA, nullptr);
  QORIsAVX = 6;
  // ld is passed as 0 and the solve still succeeds: for the aligned, padded copy the stride does
  // not come from that argument.
  const int viaAvx = QORLinearSolve(alignedA, alignedB, 0.0, n, 2, 0);
  const int viaSse2 = QORLinearSolve(other.A.data(), other.B.data(), 0.0, n, 2, 14);
  QORIsAVX = saved;
  EXPECT_EQ(viaAvx, -1);
  EXPECT_EQ(viaSse2, -2);
  // QORBackFromAlign writes rows 0 to 9 only, so rows 10 to 13 keep the 7.0. The lambda sets the
  // same rows of the other result to 7.0, which limits the comparison to the solution.
  std::vector<double> x(size_t(14) * 2, 7.0);
  QORBackFromAlign(x.data(), alignedB, n, 2, 14);
  EXPECT_TRUE(SameBits(x, [&] {
    std::vector<double> y = other.B;
    for (int c = 0; c < 2; ++c)
      for (int i = n; i < 14; ++i) y[size_t(i + c * 14)] = 7.0;
    return y;
  }()));
  std::free(buffer);
}

// A dispatch that cannot run the update leaves it to the kernel.
TEST(Solve, FailedDispatchIsFollowedByTheUpdateInline) {
  const int n = 120;
  System s = MakeSystem(n, 2, n, false, 3), t = s;
  // Plays a dispatch that refuses: its -1 tells the kernel that nothing was updated, so the kernel
  // must do the step itself. It is not the solver's -1 for success.
  auto refuse = [](double*, int, int, int) { return -1; };
  ASSERT_EQ(QORLinearSolveSSE2(s.A.data(), s.B.data(), 0.0, n, 2, n, 1, 4, refuse), -1);
  ASSERT_EQ(QORLinearSolveSSE2(t.A.data(), t.B.data(), 0.0, n, 2, n, 0, 1, nullptr), -1);
  EXPECT_TRUE(SameBits(s.B, t.B));
}

TEST(Solve, SetUpIsRepeatedAfterClose) {
  QORLinearInitForAsm(0);
  EXPECT_EQ(QORLinearReady, 1);
  EXPECT_EQ(QORLinearPrefetch, QORPrefetchDistance);
  const uint64_t all = ~uint64_t(0);
  // The entries checked fit one pattern: rows 0 to 3 select the lanes above the row number, rows 4
  // to 6 the lanes 0 to row - 4. So row 2 selects lane 3 alone and row 6 lanes 0 to 2.
  EXPECT_EQ(QORAvxTailMasks[0][0], 0u);
  EXPECT_EQ(QORAvxTailMasks[0][1], all);
  EXPECT_EQ(QORAvxTailMasks[2][3], all);
  EXPECT_EQ(QORAvxTailMasks[2][2], 0u);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(QORAvxTailMasks[3][l], 0u);
  EXPECT_EQ(QORAvxTailMasks[4][0], all);
  EXPECT_EQ(QORAvxTailMasks[6][2], all);
  EXPECT_EQ(QORAvxTailMasks[6][3], 0u);
  const unsigned mxcsr = _mm_getcsr();
  QORLinearCloseForAsm();
  EXPECT_EQ(QORLinearReady, 0);
  EXPECT_EQ(QORLinearContext, nullptr);
  double A[1] = {2}, B[1] = {1};
  // The solve finds the set-up closed and repeats it by itself, which the checks below confirm.
  EXPECT_EQ(QORLinearSolve(A, B, 0.0, 1, 1, 1), -1);
  EXPECT_EQ(QORLinearReady, 1);
  EXPECT_EQ(QORIsAntiRadar, 1);
  EXPECT_EQ(_mm_getcsr(), mxcsr);  // outside the test mode the masks stay as they were
}

TEST(Solve, FloatingPointTestModeUnmasksInTheSetUpThread) {
  for (auto [value, unmasked] : {std::pair<const char*, bool>{"TRUE", true}, {"True", false}}) {
    // A process of its own keeps unmasked exceptions out of the other cases. Of the two spellings
    // only TRUE switches them on.
    qortest::HostOptions o;
    o.env["QORFPExceptions"] = value;
    const auto r = qortest::RunHost("linalg_setup_mxcsr", {}, o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, unmasked ? "unmasked\n" : "masked\n") << value;
  }
}

TEST(Solve, PoolBracketAndDispatchNeedTheContext) {
  for (const char* threads : {"1", "3"}) {
    qortest::HostOptions o;
    o.env["OMP_NUM_THREADS"] = threads;
    const auto r = qortest::RunHost("linalg_no_context", {}, o);
    EXPECT_EQ(r.exitCode, 0) << threads << r.err;
  }
}

// Each process of the pool_threads entries has its own pool size: the
// parallel solve must give the bits of the serial one.
TEST(SolveThreads, SameBitsWhateverTheThreadCount) {
  QORLinearInitForAsm(1);
  const int T = int(QORMathPoolThread::_MaxThreads);
  // The bracket is closed at once, since only its return value matters: the smallest k with 2^k >=
  // T, so 2 for three or four threads and 0 for one.
  const int a = QORAwakeCores();
  QORAsleepCores();
  int ceilLog2 = 0;
  while ((1 << ceilLog2) < T) ++ceilLog2;
  EXPECT_EQ(a, ceilLog2) << T << " threads";
  for (Solver solve : {&QORLinearSolve, &QORLinearSolveC})
    for (int n : {81, 200, 333}) {
      System s = MakeSystem(n, 5, n + 1, true, 11u * n), serial = s;
      ASSERT_EQ(solve(s.A.data(), s.B.data(), 0.0, n, 5, s.ld), -1);
      const int saved = QORLinearMaxThreads;
      QORLinearMaxThreads = 1;  // the same solve, every step on this thread
      ASSERT_EQ(solve(serial.A.data(), serial.B.data(), 0.0, n, 5, serial.ld), -1);
      QORLinearMaxThreads = saved;
      EXPECT_TRUE(SameBits(s.B, serial.B)) << "n " << n;
      EXPECT_TRUE(SameBits(s.A, serial.A)) << "n " << n;
    }
}

// The column update: one product and one sum per element, whatever the
// grouping, blocking, alignment or range split.
TEST(CombineWorkers, AgreeAcrossRangesBlocksAndAlignments) {
  for (int64_t m : {int64_t(1), int64_t(7), int64_t(130), int64_t(1025)})
    for (int64_t ld : {m + 1, m + 2}) {
      const int64_t cols = 7;
      std::vector<double> base(size_t(ld * (cols + 1) + 1));
      std::mt19937_64 rng(uint64_t(m * 31 + ld));
      std::uniform_real_distribution<double> u(-2, 2);
      for (double& v : base) v = u(rng);
      base[size_t(ld)] = 0.0;  // a zero factor
      for (int shift : {0, 1}) {
        std::vector<double> whole(base), split(base), portable(base);
        double* p0 = whole.data() + shift;
        QORLinearCombineThread(0, 0, cols, p0, m, ld);
        double* p1 = split.data() + shift;
        // Cuts at column 3, with other thread indexes and an empty middle range. The bits must
        // match the single run, so neither the index nor the cut may influence an element.
        QORLinearCombineThread(0, 0, 3, p1, m, ld);
        QORLinearCombineThread(1, 3, 3, p1, m, ld);  // empty range
        QORLinearCombineThread(2, 3, cols, p1, m, ld);
        EXPECT_TRUE(SameBits(whole, split));
        QORLinearCombineC(0, 0, cols, portable.data() + shift, m, ld);
        for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], portable[i]) << i;  // equal up to zero signs
        // Only rows 1..m of the columns changed.
        for (int64_t j = 0; j <= cols; ++j)
          EXPECT_EQ(whole[size_t(shift + j * ld)], base[size_t(shift + j * ld)]);
        if (m + 1 < ld) {
          EXPECT_EQ(whole[size_t(shift + ld + m + 1)], base[size_t(shift + ld + m + 1)]);
        }
      }
    }
}

TEST(AlignedCopies, CapacityRulesAndRoundTrip) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double src[21] = {1, -0.0, nan, 4, 5, 0, 0, 6, 7, 8, 9, -0.0, 0, 0};  // n 5, m 2, ld 7
  void* buffer = nullptr;
  int capacity = 0;
  double* aligned = QORAlignMatrix(src, &buffer, &capacity, 5, 2, 7);
  ASSERT_NE(aligned, nullptr);
  // Columns round up from 5 to 8 doubles, and 4 more leave room to move the start to a 32-byte
  // boundary: 8 * 2 + 4 = 20.
  EXPECT_EQ(capacity, 20);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 32, 0u);
  for (int i = 5; i < 8; ++i) {
    EXPECT_EQ(aligned[i], 0.0);
    EXPECT_FALSE(std::signbit(aligned[i]));
  }
  double back[14];
  std::fill(back, back + 14, 42.0);
  QORBackFromAlign(back, aligned, 5, 2, 7);
  EXPECT_EQ(std::memcmp(back, src, 5 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(back + 7, src + 7, 5 * sizeof(double)), 0);
  EXPECT_EQ(back[5], 42.0);  // rows past n of the destination are not written
  void* first = buffer;
  // Needs 4 * 2 + 4 = 12 doubles, within the 20 already held.
  EXPECT_EQ(QORAlignMatrix(src, &buffer, &capacity, 3, 2, 7), aligned);  // smaller: reused
  EXPECT_EQ(buffer, first);
  ASSERT_NE(QORAlignMatrix(src, &buffer, &capacity, 5, 3, 7), nullptr);  // larger: grown
  EXPECT_EQ(capacity, 28);
  std::free(buffer);

  std::vector<double> A(6 * 6, 1.0), B(6 * 2, 2.0);
  buffer = nullptr, capacity = 0;
  double* alignedB = nullptr;
  double* sq = QORAlignSqVector(A.data(), B.data(), &buffer, &alignedB, &capacity, 6, 2, 6);
  ASSERT_NE(sq, nullptr);
  // 8 * 6 for the matrix, 8 * 2 for the right-hand sides and 4 to align make 68. B starts right
  // after the matrix, at 48.
  EXPECT_EQ(capacity, 68);
  EXPECT_EQ(alignedB, sq + 48);
  EXPECT_EQ(sq[6], 0.0);
  EXPECT_EQ(alignedB[0], 2.0);
  std::free(buffer);
}

TEST(AlignedCopies, ImpossibleRequestsDoNothing) {
  double src[4] = {1, 2, 3, 4};
  // Not a real address: freeing it or copying into it would most likely crash, so the call must
  // refuse before using it.
  void* buffer = reinterpret_cast<void*>(0x1234);
  int capacity = 16;
  // p * m + 4 beyond an int of doubles: nothing grows, nothing is copied.
  EXPECT_EQ(QORAlignMatrix(src, &buffer, &capacity, 1 << 20, 1 << 12, 1 << 20), nullptr);
  // 2^20 * 2^12 = 2^32, beyond the 2^31 - 1 that an int can hold.
  EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(capacity, 16);
  // ld below n is refused.
  EXPECT_EQ(QORAlignMatrix(src, &buffer, &capacity, 3, 1 + 1, 2), nullptr);
  EXPECT_EQ(capacity, 16);
}

TEST(SignFlip, FlipsEveryElementOfTheBlockOnly) {
  for (auto negate : {&QORNegateMatrix, &QORNegateMatrixC})
    for (int shift : {0, 1}) {
      alignas(16) double store[64];
      double* A = store + shift;
      for (int i = 0; i < 40; ++i) A[i] = i + 1;
      negate(A, 2, 3, 4, 0);
      const double want[8] = {-1, -2, -3, 4, -5, -6, -7, 8};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(A[i], want[i]);
      for (int i = 0; i < 40; ++i) A[i] = i + 1;
      // The last argument swaps the roles of the two counts: now three runs of 2, so indexes 2 and
      // 3 of each group of four stay.
      negate(A, 2, 3, 4, 1);
      for (int i : {0, 1, 4, 5, 8, 9}) EXPECT_EQ(A[i], -(i + 1.0));
      for (int i : {2, 3, 6, 7, 10}) EXPECT_EQ(A[i], i + 1.0);
      // A zero count in either direction does nothing, so A[0] is still -1 from the call before.
      negate(A, 0, 3, 4, 0);
      negate(A, 3, 0, 4, 0);
      EXPECT_EQ(A[0], -1.0);
      // Long runs, odd ld: zeros, infinities and NaNs change sign only.
      std::vector<double> v(37 * 3);
      for (size_t i = 0; i < v.size(); ++i) v[i] = i % 5 == 0 ? 0.0 : i % 7 == 0 ? -INFINITY : double(i);
      v[3] = std::numeric_limits<double>::quiet_NaN();
      std::vector<double> w = v;
      negate(w.data() + shift, 3, 30, 37, 0);
      for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 37; ++i) {
          const size_t at = size_t(shift + r * 37 + i);
          // With shift 1 the last padding index is 1 + 2 * 37 + 36 = 111, one past the vector.
          if (at >= v.size()) continue;
          uint64_t x, y;
          std::memcpy(&x, &v[at], 8);
          std::memcpy(&y, &w[at], 8);
          // XOR leaves the changed bits: just the sign bit inside the runs, none in the padding.
          EXPECT_EQ(x ^ y, i < 30 ? 0x8000000000000000ull : 0u) << at;
        }
    }
}

TEST(DotProducts, ValuesForEveryAlignmentAndStride) {
  alignas(16) double x[80], y[80], z[80];
  // Small multiples of one half: their sums are exact in any order, so == is right even when a
  // kernel groups the terms differently.
  for (int i = 0; i < 80; ++i) x[i] = 1.0 + i % 3, y[i] = 2.0 - i % 4, z[i] = 0.5 * (i % 5);
  auto exact = [](const double* a, const double* b, int64_t n, int64_t inc) {
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += a[i * inc] * b[i];
    return s;
  };
  for (int sx : {0, 1})
    for (int sy : {0, 1})
      for (int64_t n : {0, 1, 2, 5, 16, 19, 37}) {
        EXPECT_EQ(QORScalProdMono(x + sx, y + sy, n, 1), exact(x + sx, y + sy, n, 1));  // small integers: exact
        EXPECT_EQ(QORScalProdMono(x + sx, y + sy, n / 2, 2), exact(x + sx, y + sy, n / 2, 2));
        EXPECT_EQ(QORScalProdMono(x + sx, x + sx, n, 1), exact(x + sx, x + sx, n, 1));
        if (n >= 2) {
          // Negative and zero strides walk from x[0] (unlike BLAS).
          double back = 0, same = 0;
          // From x[40] the backward walk over up to 37 elements ends at index 4, still inside the
          // array.
          for (int64_t i = 0; i < n; ++i) back += x[40 + sx - i] * y[sy + i], same += x[40 + sx] * y[sy + i];
          EXPECT_EQ(QORScalProdMono(x + 40 + sx, y + sy, n, -1), back);
          EXPECT_EQ(QORScalProdMono(x + 40 + sx, y + sy, n, 0), same);
        }
        for (int sz : {0, 1}) {
          // The kernel adds to what pair holds, so the starting values 10 and 20 must show up in
          // the results.
          double pair[2] = {10, 20};
          QORScalProdBi64(x + sx, y + sy, z + sz, pair, uint32_t(n));
          EXPECT_EQ(pair[0], 10 + exact(x + sx, y + sy, n, 1));
          EXPECT_EQ(pair[1], 20 + exact(x + sx, z + sz, n, 1));
        }
      }
}

}  // namespace
