// The parallel planner, run by the gemm_bits entries in processes of 1, 2, 4
// and 8 pool threads: split products are right and keep the one-thread
// product's bits, and callers without a record of their own run the portable
// product.
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "GemmTestSupport.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/kernels/QORAvxProbe.h"

#ifdef QOR_HAVE_OPENMP
#include <omp.h>
#endif

using namespace gemmtest;

namespace {

// A thread that is not the pool's creator always runs the serial variant,
// which is the one-thread engine's loop on the same kernels.
Operand SerialProduct(Operand& A, Operand& B, const Operand& C0, int m, int n, int k, int trans, int acc) {
  Operand C = C0;
  std::thread([&] { Mult(A, B, C, m, n, k, trans, acc); }).join();
  return C;
}

struct Case {
  int m, n, k, padA, padC;
};

}  // namespace

// Rows and columns splits (m >= 16 or not, m or n divisible by the thread
// count or not), odd leading dimensions, partial blocks in every direction.
TEST(GemmBits, SplitProductsAreRight) {
  const Case cases[] = {{16, 1100, 33, 1, 1},  {17, 33, 300, 0, 1},  {100, 100, 129, 1, 0}, {300, 8, 300, 1, 1},
                        {8, 100, 200, 0, 0},    {513, 65, 130, 1, 1}, {64, 1025, 128, 0, 1}, {257, 1024, 128, 0, 0},
                        {33, 47, 1000, 1, 1},   {1040, 9, 129, 0, 1}, {3, 2100, 70, 1, 0},   {600, 600, 7, 1, 1}};
  for (int trans = 0; trans < 2; ++trans)
    for (int acc = 0; acc < 2; ++acc)
      for (const Case& c : cases) {
        Operand A = MakeA(c.m, c.k, trans, c.padA, c.padA, 11 + c.m), B(c.k, c.n, c.padC, 0, 13 + c.n);
        Operand C0(c.m, c.n, c.padC, c.padA, 17 + c.k);
        Operand C = C0;
        Mult(A, B, C, c.m, c.n, c.k, trans, acc);
        EXPECT_EQ(CheckProduct(A, B, C0, C, c.m, c.n, c.k, trans != 0, acc != 0), 0)
            << "trans " << trans << " acc " << acc << " m " << c.m << " n " << c.n << " k " << c.k;
      }
}

// Products of many tiles, m and n multiples of 16 or not quite, are the
// one-thread engine's, bit for bit, at every pool size.
TEST(GemmBits, WholeRegisterBlockCutsKeepEveryBit) {
  const int ms[] = {16, 48, 160, 336, 1040};
  const int ns[] = {16, 80, 336, 2064};
  const int ks[] = {8, 33, 128, 300};
  int64_t differ = 0;
  for (int trans = 0; trans < 2; ++trans)
    for (int m : ms)
      for (int n : ns)
        for (int k : ks) {
          if (int64_t(m) * n * k > 60000000) continue;
          Operand A = MakeA(m, k, trans, 0, 0, 5 + m), B(k, n, 2, 0, 7 + n), C0(m, n, 8, 0, 9 + k);
          for (int acc = 0; acc < 2; ++acc) {
            const Operand ref = SerialProduct(A, B, C0, m, n, k, trans, acc);
            Operand C = C0;
            Mult(A, B, C, m, n, k, trans, acc);
            if (!SameBits(ref, C)) {
              ++differ;
              ADD_FAILURE() << "trans " << trans << " acc " << acc << " m " << m << " n " << n << " k " << k;
            }
          }
        }
  EXPECT_EQ(differ, 0);
}

// Products the planner keeps on the calling thread: small ones (floor logs
// summing below 10, and below the tables' split threshold) and those of a
// thread that is not the pool's creator.
TEST(GemmBits, SerialProductsAreTheOneThreadProduct) {
  const Case cases[] = {{8, 8, 8, 0, 0}, {8, 8, 16, 1, 1}, {31, 7, 40, 1, 0}, {5, 60, 100, 0, 1}};
  for (int trans = 0; trans < 2; ++trans)
    for (const Case& c : cases) {
      Operand A = MakeA(c.m, c.k, trans, c.padA, 0, 3 + c.n), B(c.k, c.n, 0, 1, 5 + c.m), C0(c.m, c.n, c.padC, 0, 7);
      const Operand ref = SerialProduct(A, B, C0, c.m, c.n, c.k, trans, 1);
      Operand C = C0;
      Mult(A, B, C, c.m, c.n, c.k, trans, 1);
      EXPECT_TRUE(SameBits(ref, C)) << "m " << c.m << " n " << c.n << " k " << c.k;
      EXPECT_EQ(CheckProduct(A, B, C0, C, c.m, c.n, c.k, trans != 0, true), 0);
    }
}

// Every shape gives the one-thread product's bits at every pool size. First
// the smallest cases that once differed: a tiny shape summed per thread, a
// columns cut inside a register quad (ldc = 8), a partial row block given
// another slot; then shapes of up to 70 rows and columns with odd leading
// dimensions, and products of several tiles with partial ones.
TEST(GemmBits, EveryShapeIsTheOneThreadProduct) {
  struct Shape {
    int m, n, k, padA, padC;
  };
  std::vector<Shape> shapes = {{1, 1, 1024, 0, 0},    {1, 1, 10000, 2, 0},  {1, 2, 3000, 6, 1}, {2, 1, 3000, 3, 0},
                               {8, 67, 128, 0, 0},    {258, 100, 128, 0, 0}, {600, 1030, 129, 1, 1},
                               {257, 2049, 33, 0, 1}, {1040, 9, 129, 1, 0}};
  const int sides[] = {1, 2, 3, 5, 8, 16, 17, 33, 64, 67, 70};
  for (int m : sides)
    for (int n : sides)
      for (int k : {128, 129}) shapes.push_back({m, n, k, 1 - k % 2, 1 - m % 2});
  int64_t differ = 0;
  for (int trans = 0; trans < 2; ++trans)
    for (const Shape& s : shapes) {
      // Odd leading dimensions where the pads make them so.
      Operand A = MakeA(s.m, s.k, trans, trans != 0 ? s.padA : 1 - s.m % 2, 1, 3 + s.m);
      Operand B(s.k, s.n, s.padA, 0, 5 + s.n), C0(s.m, s.n, s.padC, 1, 7 + s.k);
      for (int acc = 0; acc < 2; ++acc) {
        const Operand ref = SerialProduct(A, B, C0, s.m, s.n, s.k, trans, acc);
        Operand C = C0;
        Mult(A, B, C, s.m, s.n, s.k, trans, acc);
        if (!SameBits(ref, C)) {
          ++differ;
          ADD_FAILURE() << "trans " << trans << " acc " << acc << " m " << s.m << " n " << s.n << " k " << s.k
                        << " lda " << A.ld << " ldc " << C.ld;
        }
      }
    }
  EXPECT_EQ(differ, 0);
}

// The tiny shapes: strides, zeroing before the sums, a forced slot on a short
// dot product.
TEST(GemmBits, TinyShapes) {
  struct Tiny {
    int m, n, k, trans, acc, padA;
  };
  const Tiny tiny[] = {{1, 2, 3000, 0, 1, 6}, {1, 2, 3000, 1, 0, 0}, {2, 1, 3000, 0, 0, 3}, {2, 1, 3000, 1, 1, 0},
                       {1, 2, 1100, 0, 0, 6}, {2, 1, 1100, 1, 0, 1}, {1, 1, 1024, 0, 0, 0}, {1, 2, 5, 0, 1, 6}};
  for (const Tiny& t : tiny) {
    Operand A = MakeA(t.m, t.k, t.trans, t.padA, 0, 31), B(t.k, t.n, 1, 0, 32), C0(t.m, t.n, 0, 0, 33);
    C0.at(0, 0) = std::numeric_limits<double>::quiet_NaN();  // overwritten unread when acc = 0
    if (t.acc != 0) C0.at(0, 0) = 0.5;
    Operand C = C0;
    Mult(A, B, C, t.m, t.n, t.k, t.trans, t.acc);
    EXPECT_EQ(CheckProduct(A, B, C0, C, t.m, t.n, t.k, t.trans != 0, t.acc != 0), 0)
        << "m " << t.m << " n " << t.n << " k " << t.k << " trans " << t.trans;
  }
  // A forced slot sends m = n = 1 to the planner, which keeps the one-thread
  // road's bits.
  Operand A(1, 5, 0, 0, 41), B(5, 1, 0, 0, 42), C0(1, 1, 0, 0, 43);
  QORMatrixFixAlgo(4);
  const Operand ref = SerialProduct(A, B, C0, 1, 1, 5, 0, 0);
  Operand C = C0;
  Mult(A, B, C, 1, 1, 5, 0, 0);
  QORMatrixFixAlgo(-1);
  EXPECT_TRUE(SameBits(ref, C));
  EXPECT_EQ(CheckProduct(A, B, C0, C, 1, 1, 5, false, false), 0);
}

// A table cut (middle-sized product, fewer threads) gives the pool back whole.
TEST(GemmBits, TableCutRestoresThePoolsThreadCount) {
  QORMathPoolThread* pool = QORMathPoolThread::Get();
  const int before = pool->GetNbThreads();
  for (int k : {16, 64, 128}) {
    Operand A(64, k, 0, 0, 51), B(k, 64, 0, 0, 52), C0(64, 64, 0, 0, 53);
    Operand C = C0;
    Mult(A, B, C, 64, 64, k, 0, 1);
    EXPECT_EQ(CheckProduct(A, B, C0, C, 64, 64, k, false, true), 0);
    EXPECT_EQ(pool->GetNbThreads(), before);
  }
}

// An OpenMP thread whose number has no record in the engine runs the
// portable product: its bits are those of the portable loop.
TEST(GemmBits, OpenMPThreadBeyondTheRecordsRunsThePortableProduct) {
#ifndef QOR_HAVE_OPENMP
  GTEST_SKIP() << "built without OpenMP";
#else
  const int T = int(QORMathPoolThread::_MaxThreads);
  if (T < 2) GTEST_SKIP() << "a one-thread engine has no records";
  Operand A(40, 300, 0, 0, 61), B(300, 30, 0, 0, 62), C0(40, 30, 0, 0, 63);
  Mult(A, B, C0, 40, 30, 300, 0, 1);  // the engine exists before the region
  Operand C = C0, P = C0;
  const int64_t one = 1;
  QORMatrixMultC(A.data, B.data, P.data, 40, 30, 300, A.ld, B.ld, P.ld, &one);
  int ran = -1;
#pragma omp parallel num_threads(T + 1)
  {
    if (omp_get_thread_num() == T) {
      Mult(A, B, C, 40, 30, 300, 0, 1);
      ran = omp_get_thread_num();
    }
  }
  if (ran != T) GTEST_SKIP() << "the OpenMP runtime gave fewer threads";
  EXPECT_TRUE(SameBits(P, C));
#endif
}

// A parallel product packs op(A) once into a buffer of the engine's; when
// that buffer is refused, each run packs its blocks again, with the same bits.
namespace {
void* (*g_plainAllocate)(size_t) = nullptr;
int g_refused = 0;
void* RefuseSharedA(size_t bytes) {
  using qor::linalg::gemm::kPackedABlock;
  if (bytes % size_t(kPackedABlock * 8) == 0) return ++g_refused, nullptr;
  return g_plainAllocate(bytes);
}
}  // namespace

TEST(GemmBits, RefusedSharedPackingKeepsTheBits) {
  using namespace qor::linalg::gemm;
  // This thread makes the pool, so its products are split.
  const bool split = QORMathPoolThread::Get()->GetMaxThreads() > 1 && qor::linalg::HasAvx256();
  const Case cases[] = {{600, 300, 300, 1, 0}, {257, 700, 129, 0, 1}};
  for (int trans = 0; trans < 2; ++trans) {
    for (const Case& c : cases) {
      Operand A = MakeA(c.m, c.k, trans, c.padA, 0, 21 + c.m), B(c.k, c.n, c.padC, 0, 23), C0(c.m, c.n, c.padC, 0, 29);
      const Operand ref = SerialProduct(A, B, C0, c.m, c.n, c.k, trans, 1);
      Operand shared = C0, alone = C0;
      Mult(A, B, shared, c.m, c.n, c.k, trans, 1);
      QORMatrixMenage();  // the engine's buffer goes with its areas
      g_plainAllocate = g_allocate;
      g_allocate = &RefuseSharedA;
      Mult(A, B, alone, c.m, c.n, c.k, trans, 1);
      g_allocate = g_plainAllocate;
      EXPECT_TRUE(SameBits(ref, shared)) << "trans " << trans << " m " << c.m;
      EXPECT_TRUE(SameBits(ref, alone)) << "trans " << trans << " m " << c.m;
    }
  }
  if (split) {
    EXPECT_GT(g_refused, 0);
  }
}
