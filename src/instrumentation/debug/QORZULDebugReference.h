// Debug references: who holds which object, with breakpoints at errors.
#ifndef QOR_instrumentation_debug_QORZULDebugReference_h
#define QOR_instrumentation_debug_QORZULDebugReference_h

#include "QORMathematics/QORBase.h"

// At every error creation (1) and flush (0); with force, or traces on, dumps.
QOR_EXTERN_C void QORZULDebugReferenceErrorBreakPoint(void* unused, int force);

#endif
