// Products made while other threads make theirs, run by the gemm_bits
// entries in processes of 1, 2, 4 and 8 pool threads: whoever holds the
// engine, every product gives the bits of the same product made alone, and
// so does a solve beside them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "GemmTestSupport.h"
#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "linalg/gemm/QORMatrixEngine.h"

#ifdef QOR_HAVE_OPENMP
#include <omp.h>
#endif

using namespace gemmtest;

namespace {

struct Job {
  int m, n, k, trans, acc, pad;
};

// Partial blocks in every direction, tiles for a split, the tiny shapes.
const Job kJobs[] = {{90, 40, 70, 0, 0, 1},   {90, 40, 70, 1, 1, 0},    {300, 70, 140, 0, 1, 1},
                     {17, 1100, 33, 1, 0, 1}, {257, 33, 129, 0, 0, 0},  {8, 67, 128, 1, 1, 1},
                     {1, 2, 3000, 0, 1, 0},   {600, 64, 128, 1, 0, 1}};

// The operands of a job and its product made alone, on this thread.
struct Product {
  Job job;
  Operand A, B, C0, alone;
  explicit Product(const Job& j)
      : job(j),
        A(MakeA(j.m, j.k, j.trans, j.pad, j.pad, 3 + j.m)),
        B(j.k, j.n, j.pad, 0, 5 + j.n),
        C0(j.m, j.n, j.pad, 1, 7 + j.k),
        alone(C0) {
    Mult(A, B, alone, j.m, j.n, j.k, j.trans, j.acc);
  }
  // Made again (on any thread): true when the bits are those made alone.
  bool Again() {
    Operand C = C0;
    Mult(A, B, C, job.m, job.n, job.k, job.trans, job.acc);
    return SameBits(C, alone);
  }
};

// Slots that serve an orientation, -1 for the tables.
bool Serves(int slot, int trans) {
  if (slot == 1 || slot == 4 || slot < 0) return true;
  return (slot == 3 || slot == 6) ? trans == 0 : trans != 0;
}

// Runs body(thread) on `count` threads, this one among them, and sums what
// they return.
template <class Body>
int64_t OnThreads(int count, Body body) {
  std::vector<std::thread> threads;
  std::vector<int64_t> results(size_t(count), 0);
  for (int t = 1; t < count; ++t) threads.emplace_back([&, t] { results[size_t(t)] = body(t); });
  results[0] = body(0);
  for (auto& th : threads) th.join();
  int64_t sum = 0;
  for (int64_t r : results) sum += r;
  return sum;
}

}  // namespace

// Four threads (the pool's owner among them) make products at once, with the
// tables and with forced slots of both orientations.
TEST(GemmBits, ConcurrentProductsKeepTheBitsOfALoneProduct) {
  for (int slot : {-1, 1, 4, 3, 7, 8}) {
    QORMatrixFixAlgo(slot);
    std::vector<Product> products;
    for (const Job& j : kJobs)
      if (Serves(slot, j.trans)) products.emplace_back(j);
    const int64_t differ = OnThreads(4, [&](int t) {
      int64_t d = 0;
      for (int round = 0; round < 3; ++round)
        for (size_t p = 0; p < products.size(); ++p)
          d += products[(p + size_t(t)) % products.size()].Again() ? 0 : 1;
      return d;
    });
    QORMatrixFixAlgo(-1);
    EXPECT_EQ(differ, 0) << "slot " << slot;
  }
}

// A product that cannot have work areas of its own waits for the engine's
// kernels instead of taking other loops.
TEST(GemmBits, ProductWithoutRoomOfItsOwnWaitsForTheEngine) {
  using namespace qor::linalg::gemm;
  Product p(kJobs[2]);
  QORMatrixMenage();  // no spare areas left over from earlier products
  ASSERT_TRUE(p.Again());
  void* (*const allocate)(size_t) = g_allocate;
  g_allocate = [](size_t) -> void* { return nullptr; };
  std::atomic<bool> done{false};
  bool same = false;
  {
    auto held = LockEngine();
    std::thread other([&] {
      same = p.Again();
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    held.unlock();
    other.join();
  }
  g_allocate = allocate;
  EXPECT_TRUE(same);
}

// Products made inside pool work (each range makes one, the owner's range
// too) and inside an OpenMP region: no deadlock, the bits made alone.
TEST(GemmBits, ProductsFromPoolWorkAndOpenMPThreads) {
  std::vector<Product> products;
  for (const Job& j : kJobs) products.emplace_back(j);
  QORMathPoolThread* pool = QORMathPoolThread::Get();
  struct Work {
    std::vector<Product>* products = nullptr;
    std::atomic<int64_t> differ{0};
  } work;
  work.products = &products;
  pool->SetStobAlgo(&work, [](void* object, int64_t, int64_t begin, int64_t end) {
    auto* w = static_cast<Work*>(object);
    for (int64_t i = begin; i < end; ++i)
      if (!(*w->products)[size_t(i) % w->products->size()].Again()) ++w->differ;
  });
  pool->RedOrange();
  pool->OwordDispatcher(int64_t(products.size()));
  pool->ReturnToRed();
  EXPECT_EQ(work.differ.load(), 0);
#ifdef QOR_HAVE_OPENMP
  int64_t differ = 0;
#pragma omp parallel num_threads(4) reduction(+ : differ)
  {
    const size_t t = size_t(omp_get_thread_num());
    // OpenMP threads beyond the engine's records run the portable loops.
    if (int(t) < qor::linalg::gemm::g_engine->threadCount || qor::linalg::gemm::g_engine->threadCount < 2)
      for (size_t p = 0; p < products.size(); ++p) differ += products[(p + t) % products.size()].Again() ? 0 : 1;
  }
  EXPECT_EQ(differ, 0);
#endif
}

namespace {

struct System {
  int n, ld;
  std::vector<double> A, B;
  System(int order, unsigned seed) : n(order), ld(order + 1), A(size_t(ld) * order), B(size_t(ld) * 2) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& x : A) x = u(rng);
    for (double& x : B) x = u(rng);
    for (int i = 0; i < n; ++i) A[size_t(i) * ld + i] += 6.0;
  }
  int Solve() { return QORLinearSolve(A.data(), B.data(), 0.0, n, 2, ld); }
};

}  // namespace

// Solves (pooled on the owner thread, serial elsewhere) and products at once
// on four threads: each gives the bits it gives alone. Under the thread
// sanitizer this is also the check that the pool's thread count is read and
// written without a race.
TEST(GemmBits, SolvesAndProductsAtOnceKeepTheirBits) {
  std::vector<Product> products;
  for (const Job& j : kJobs) products.emplace_back(j);
  std::vector<System> alone;
  for (int n : {90, 150, 200}) {
    alone.emplace_back(n, unsigned(n));
    ASSERT_LT(alone.back().Solve(), 0);
  }
  const int64_t differ = OnThreads(4, [&](int t) {
    int64_t d = 0;
    for (int round = 0; round < 3; ++round)
      for (size_t i = 0; i < alone.size(); ++i) {
        const System& ref = alone[(i + size_t(t)) % alone.size()];
        System s(ref.n, unsigned(ref.n));
        const bool solved = s.Solve() < 0;
        const bool same = std::memcmp(s.A.data(), ref.A.data(), s.A.size() * sizeof(double)) == 0 &&
                          std::memcmp(s.B.data(), ref.B.data(), s.B.size() * sizeof(double)) == 0;
        d += solved && same ? 0 : 1;
        d += products[(i + size_t(t + round)) % products.size()].Again() ? 0 : 1;
      }
    return d;
  });
  EXPECT_EQ(differ, 0);
}
