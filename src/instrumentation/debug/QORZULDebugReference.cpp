// Least body until debug references are kept.
#include "instrumentation/debug/QORZULDebugReference.h"

extern "C" void QORZULDebugReferenceErrorBreakPoint(void*, int) {}
