/*
 * Holds the developer switches in atomics that LoadStep fills and the accessors read without a
 * lock. Relaxed order suits values that are used independently; a reader running during the load
 * may see one switch set and another still at its default.
 */
#include "sets/obb/QOROBBSwitches.h"

#include <atomic>

#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "sets/obb2d/QOROBB2DSwitch.h"

namespace qor::sets {
namespace {
// Written once by the load step; a call made before it sees the defaults.
std::atomic<int> g_streamMode{0};
std::atomic<bool> g_orderOff{false};
std::atomic<bool> g_order2Off{false};
std::atomic<bool> g_orthoOff{false};
}  // namespace

void LoadStep() {
  g_streamMode.store(qor::debug::IntegerSwitch("QOROBBBase_StreamMode", 0), std::memory_order_relaxed);
  // Any nonzero integer sets this flag, whereas the stream mode keeps its number because the
  // traces distinguish modes 1 and 2.
  g_orderOff.store(qor::debug::IntegerSwitch("QOROBBBase_OrderEigenValueOFF", 0) != 0, std::memory_order_relaxed);
  g_order2Off.store(qor::debug::IntegerSwitch("QOROBBBase_OrderEigenValue2OFF", 0) != 0, std::memory_order_relaxed);
  g_orthoOff.store(qor::debug::IntegerSwitch("QOROBBBase_DefineElements_OrthoOFF", 0) != 0,
                   std::memory_order_relaxed);
  LoadOBB2DSwitch();
}

int OBBStreamMode() { return g_streamMode.load(std::memory_order_relaxed); }
bool OBBOrderEigenValueOff() { return g_orderOff.load(std::memory_order_relaxed); }
bool OBBOrderEigenValue2Off() { return g_order2Off.load(std::memory_order_relaxed); }
bool OBBOrthoOff() { return g_orthoOff.load(std::memory_order_relaxed); }

}  // namespace qor::sets
