// Least bodies until the debug hooks land: qorzulerror counts, qorcxio is a
// place for a breakpoint.
#include "QORMathematics/QORZULDebugHooks.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_errorCount{0};
}

int32_t qorzulerror(void) { return g_errorCount.fetch_add(1, std::memory_order_relaxed) + 1; }

void qorcxio(void) {}
