// The parallel planner, run by the gemm_bits entries in processes of 1, 2, 4
// and 8 pool threads: split products are right, the cuts that keep every
// kernel's summation order keep every bit, the tiny shapes sum per thread,
// and callers without a record of their own run the portable product.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "GemmTestSupport.h"
#include "QORMathematics/QORMathDotProducts.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "linalg/gemm/QORMatrixEngine.h"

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

// With m and n multiples of 16 and even leading dimensions every thread's
// range is whole register blocks and every block keeps its slot, so the
// product is the one-thread engine's, bit for bit, at every pool size.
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

// m = n = 1 with k = 10000: each thread's dot product over its equal share of
// the depth, added onto C from the highest thread (the first share) down.
TEST(GemmBits, DotProductSumsEachThreadsShareInOrder) {
  const int T = int(QORMathPoolThread::_MaxThreads);
  for (int trans = 0; trans < 2; ++trans) {
    Operand A = MakeA(1, 10000, trans, 2, 0, 21), B(10000, 1, 0, 0, 22), C(1, 1, 0, 0, 23);
    const double c0 = C.at(0, 0);
    const int64_t stride = trans != 0 ? 1 : A.ld, share = 10000 / T;
    double expect = c0;
    for (int t = 0; t < T; ++t) {
      const double part = QORScalProdMono(A.data + t * share * stride, B.data + t * share, share, stride);
      expect += part;
    }
    Mult(A, B, C, 1, 1, 10000, trans, 1);
    if (T >= 2)
      EXPECT_EQ(C.at(0, 0), expect) << "trans " << trans;
    Operand D(1, 1, 0, 0, 23);
    EXPECT_EQ(CheckProduct(A, B, D, C, 1, 1, 10000, trans != 0, true), 0);
  }
}

// The tiny shapes' own paths: strides, zeroing before the sums, a forced slot
// on a short dot product.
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
  // A forced slot sends m = n = 1 to the planner: five terms in order from 0.
  Operand A(1, 5, 0, 0, 41), B(5, 1, 0, 0, 42), C(1, 1, 0, 0, 43);
  QORMatrixFixAlgo(4);
  Mult(A, B, C, 1, 1, 5, 0, 0);
  QORMatrixFixAlgo(-1);
  double s = 0.0;
  for (int l = 0; l < 5; ++l) s += A.at(0, l) * B.at(l, 0);
  if (QORMathPoolThread::_MaxThreads >= 2) EXPECT_EQ(C.at(0, 0), s);
  EXPECT_NEAR(C.at(0, 0), s, 1e-14);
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
