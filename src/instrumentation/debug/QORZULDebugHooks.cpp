// Least bodies until the debug hooks land: qorzulerror counts, qorcxio is a
// place for a breakpoint.
#include "QORMathematics/QORZULDebugHooks.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_errorCount{0};
}

int32_t qorzulerror(void) { return g_errorCount.fetch_add(1, std::memory_order_relaxed) + 1; }

void qorcxio(void) {}

// Least bodies until the hooks count and keep the catch state.
int32_t qorzulthrow(void) { return 0; }
int32_t qorzulnull(void) { return 0; }
int32_t qorzulflush(void) { return 0; }
int32_t qorzulinterrupt(void) { return 0; }
int32_t qorcxdynamic(void) { return 0; }
int32_t qorzulload(void) { return 0; }

// Least bodies until the debug hooks land.
void qorzulerrordebugoneshotormore(int32_t* state) {
  if (!state || *state == -1) return;
  if (*state == 0) *state = -1;
  qorzulerror();
}
void qorzulem(void) {}
int32_t qorzulforcesafeIPR(const unsigned char*, int32_t) { return 1; }
