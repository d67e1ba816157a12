// The debug references' final report and score, for the load sequence and
// the tests.
#ifndef QOR_instrumentation_debug_QORZULDebugReference_h
#define QOR_instrumentation_debug_QORZULDebugReference_h

#include <cstdint>

#include "QORMathematics/QORZULDebugReference.h"

namespace qor::debug {
// The final report: the free list released, the full dump between its
// begin and end lines; 1. Registered as a before-exit callback.
int DebugReferencesFinalReport();
// At unload: the final report when couples were made, none ran and traces
// are off.
void DebugReferencesAtUnload();
// Maintainability of a peak count: the percentage 100 / peak (100 for 0)
// and its score ln(percentage) + 10 - ln(100), truncated.
double DebugReferencePercentage(int32_t peak);
int DebugReferenceScore(int32_t peak);
}  // namespace qor::debug

#endif
