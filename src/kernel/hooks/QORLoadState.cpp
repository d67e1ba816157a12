/*
 * Keeps the load stage in one atomic, stored with release and read with acquire, so a thread that
 * sees Loaded() true also sees what was written before MarkLoaded().
 */
#include "kernel/hooks/QORLoadState.h"

#include <atomic>

namespace qor::load {

namespace {
constinit std::atomic<int> g_state{0};  // 0 loading, 1 loaded, 2 unloading
}  // namespace

bool Loaded() { return g_state.load(std::memory_order_acquire) == 1; }
bool Unloading() { return g_state.load(std::memory_order_acquire) == 2; }
void MarkLoaded() { g_state.store(1, std::memory_order_release); }
void MarkUnloading() { g_state.store(2, std::memory_order_release); }

}  // namespace qor::load
