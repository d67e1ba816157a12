#include "sets/obb2d/QOROBB2DSwitch.h"

#include <atomic>

#include "instrumentation/debug/QORZULDeveloperSwitch.h"

namespace qor::sets {
namespace {
// Written once at load; a fit made before it sees the default.
std::atomic<bool> g_stabilizedOff{false};
}  // namespace

void LoadOBB2DSwitch() {
  g_stabilizedOff.store(qor::debug::IntegerSwitch("ZUL_OBB2D_StabilizedDirection_OFF", 0) != 0,
                        std::memory_order_relaxed);
}

bool OBB2DStabilizedDirectionOff() { return g_stabilizedOff.load(std::memory_order_relaxed); }

}  // namespace qor::sets
