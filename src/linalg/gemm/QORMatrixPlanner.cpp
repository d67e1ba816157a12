// The product's road on an engine of two or more threads.
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/solve/QORLinearSetup.h"

using namespace qor::linalg::gemm;

// Runs the blocked loop on the calling thread with record 0's objects; the
// split over the pool is not made here yet.
extern "C" void QORMatrixMultParallel(double* A, double* B, double* C, const int64_t* dims, const int64_t* lds,
                                      int transA, int acc) {
  QORMatrixPlan* plan = g_plan;
  if (plan == nullptr || g_portable || plan->engine == nullptr || plan->engine->records == nullptr) return;
  QORMatrixEngine* engine = plan->engine;
  QORMatrixThreadBlock* block = &engine->records[0];
  PackersFor(transA, ReadShared(QORLinearIsAmd), &block->pack1, &block->pack2);
  const BlockedRoad road{(transA != 0 ? QORMatrixAlgoTableT : QORMatrixAlgoTableN).entry, block, engine->slots, true};
  RunBlocked(road, A, B, C, dims[0], dims[1], dims[2], lds[0], lds[1], lds[2], transA, acc);
}
