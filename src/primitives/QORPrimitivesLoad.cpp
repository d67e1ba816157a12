// Load-time step of the geometric primitives. The constants (the unit
// directions, the 2D units, QORSqrtEpsilon) and the session-scale mutex are
// constant-initialised and need nothing here.
#include "primitives/QORPrimitivesLoad.h"

#include <atomic>

#include "primitives/QORPrimitivesDeps.h"

namespace qor::prim {
namespace {
// The default is the closed gate's value, also seen by any call made before
// the load sequence runs.
std::atomic<bool> g_solverDiscriminantMode{true};
}  // namespace

void LoadStep() {
  const bool mode = !DebugAvailable() || IntegerSwitch("QORPolyDeg3_SolverTol") == 0;
  g_solverDiscriminantMode.store(mode, std::memory_order_relaxed);
}

bool SolverDiscriminantMode() { return g_solverDiscriminantMode.load(std::memory_order_relaxed); }

}  // namespace qor::prim
