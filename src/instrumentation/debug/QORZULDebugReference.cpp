// Least bodies until debug references are kept: nothing is recorded and no
// couple is ever found.
#include "instrumentation/debug/QORZULDebugReference.h"

extern "C" void CreateZULDebugReference(void*, void*) {}
extern "C" void DeleteZULDebugReference(void*, void*) {}
extern "C" QORZULDebugReference* FindZULDebugReference(void*, void*) { return nullptr; }
extern "C" void QORZULDebugReferenceErrorBreakPoint(void*, int) {}
