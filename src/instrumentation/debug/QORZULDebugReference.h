// Debug references: who holds which object, with breakpoints at errors.
#ifndef QOR_instrumentation_debug_QORZULDebugReference_h
#define QOR_instrumentation_debug_QORZULDebugReference_h

#include "QORMathematics/QORBase.h"

class QORZULDebugReference;

// One more / one less reference of referencer on referenced.
QOR_EXTERN_C void CreateZULDebugReference(void* referenced, void* referencer);
QOR_EXTERN_C void DeleteZULDebugReference(void* referenced, void* referencer);
// The live couple, or null.
QOR_EXTERN_C QORZULDebugReference* FindZULDebugReference(void* referenced, void* referencer);
// At every error creation (1) and flush (0); with force, or traces on, dumps.
QOR_EXTERN_C void QORZULDebugReferenceErrorBreakPoint(void* unused, int force);

#endif
