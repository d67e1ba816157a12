// Scenarios of the matrix product: the engine's life, fixed once per process.
#include <cmath>
#include <cstdio>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORMatrixMult.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/solve/QORLinearSetup.h"

using namespace qor::linalg::gemm;

namespace {

// One product of 70 x 50 by 50 x 30 through the entry, checked against the
// portable loop; `acc` is read through the caller's int only.
bool ProductIsRight(const int* acc, int trans = 0) {
  const int m0 = 70, n0 = 30, k0 = 50;
  std::vector<double> A(size_t(m0 * k0)), B(size_t(k0 * n0)), C(size_t(m0 * n0), 3.0), R(C);
  for (size_t i = 0; i < A.size(); ++i) A[i] = std::sin(double(i));
  for (size_t i = 0; i < B.size(); ++i) B[i] = std::cos(double(i));
  int m = m0, n = n0, k = k0, lda = trans ? k0 : m0, ldb = k0, ldc = m0, t = trans;
  QORMatrixMult(A.data(), B.data(), C.data(), &m, &n, &k, &lda, &ldb, &ldc, &t, const_cast<int*>(acc));
  const int64_t wide = *acc;
  if (trans)
    QORMatrixMultTransC(A.data(), B.data(), R.data(), m0, n0, k0, lda, ldb, ldc, &wide);
  else
    QORMatrixMultC(A.data(), B.data(), R.data(), m0, n0, k0, lda, ldb, ldc, &wide);
  for (size_t i = 0; i < C.size(); ++i)
    if (!(std::fabs(C[i] - R[i]) <= 1e-12)) return false;
  return true;
}

// An int flag followed by a non-zero int: an 8-byte read would accumulate.
struct Flag {
  int acc;
  int next;
};

void* FailingAllocate(size_t) { return nullptr; }

}  // namespace

// "ReplayPurify" set: no engine; every product runs the portable loops.
QOR_HOST_SCENARIO(gemm_portable_mode) {
  const Flag overwrite{0, 1}, add{1, 0};
  const bool ok = ProductIsRight(&overwrite.acc) && ProductIsRight(&add.acc, 1);
  const bool portable = g_engineMade && g_portable && g_engine == nullptr;
  const int menage = QORMatrixMenage();
  QORMatrixReactivate();
  std::printf("%s %s %d\n", ok ? "right" : "wrong", portable ? "portable" : "engine", menage);
  return 0;
}

// Work areas that cannot be had: the product is still right, the engine is
// not marked made, and a later product makes it.
QOR_HOST_SCENARIO(gemm_failed_creation) {
  const Flag overwrite{0, 1};
  g_allocate = &FailingAllocate;
  const bool first = ProductIsRight(&overwrite.acc);
  const bool made1 = g_engineMade;
  g_allocate = [](size_t size) -> void* {
    void* p = nullptr;
    return posix_memalign(&p, 128, size) == 0 ? p : nullptr;
  };
  const bool second = ProductIsRight(&overwrite.acc, 1);
  std::printf("%s %d %s %d\n", first ? "right" : "wrong", int(made1), second ? "right" : "wrong",
              int(g_engineMade && g_engine != nullptr));
  return 0;
}

// Menage twice, a product in the menaged state, menage and reactivate.
QOR_HOST_SCENARIO(gemm_menage) {
  const Flag overwrite{0, 1}, add{1, 0};
  bool ok = ProductIsRight(&overwrite.acc);
  QORMatrixMenage();
  QORMatrixMenage();
  const bool freed = g_engine->areasPresent == 0 && g_engine->block == nullptr && g_engine->records == nullptr;
  ok = ProductIsRight(&add.acc, 1) && ok;
  const bool rebuilt = g_engine->areasPresent == 1 && g_engine->block != nullptr;
  QORMatrixMenage();
  QORMatrixReactivate();
  QORMatrixReactivate();
  const bool again = g_engine->areasPresent == 1 && (g_engine->threadCount == 1 || g_engine->records != nullptr);
  ok = ProductIsRight(&overwrite.acc) && ok;
  std::printf("%s %d %d %d\n", ok ? "right" : "wrong", int(freed), int(rebuilt), int(again));
  return 0;
}

// A slot forced before the first product: the engine holds the general set.
QOR_HOST_SCENARIO(gemm_forced_at_creation) {
  QORMatrixFixAlgo(1);
  const Flag overwrite{0, 1};
  const bool ok = ProductIsRight(&overwrite.acc);
  QORMatrixFixAlgo(-1);
  const bool general = dynamic_cast<QORMatrixPatchSlot1Amd*>(g_engine->slots[1]) == nullptr;
  std::printf("%s %d %d\n", ok ? "right" : "wrong", int(general), QORLinearIsAmd);
  return 0;
}
