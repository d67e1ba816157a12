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
std::atomic<bool> g_pitchClamp{true};
std::atomic<int> g_eulerHomogenization{0};
std::atomic<bool> g_newCircleExtremities{false};
}  // namespace

void LoadStep() {
  const bool gate = DebugAvailable();
  const bool mode = !gate || IntegerSwitch("QORPolyDeg3_SolverTol") == 0;
  g_solverDiscriminantMode.store(mode, std::memory_order_relaxed);
  g_pitchClamp.store(!gate || IntegerSwitch("QORMathToYPR_Fix_OFF") == 0, std::memory_order_relaxed);
  g_eulerHomogenization.store(gate ? IntegerSwitch("QORMathTransfo_EulerAnglesHomogenenization") : 0,
                              std::memory_order_relaxed);
  g_newCircleExtremities.store(gate && IntegerSwitch("MathCircleNewIntersectCircleExtremities") != 0,
                               std::memory_order_relaxed);
}

bool PitchClamp() { return g_pitchClamp.load(std::memory_order_relaxed); }

bool EulerHomogenization() { return g_eulerHomogenization.load(std::memory_order_relaxed) != 0; }

bool NewCircleExtremities() { return g_newCircleExtremities.load(std::memory_order_relaxed); }

bool SolverDiscriminantMode() { return g_solverDiscriminantMode.load(std::memory_order_relaxed); }

}  // namespace qor::prim
