// Consistency checks of the heaps and of the pool pages; corruption goes to
// the abend log and the process goes on.
#ifndef QORMathematics_QORZULemCheck_h
#define QORMathematics_QORZULemCheck_h

#include "QORMathematics/QORBase.h"

// Checks the heaps (when enabled) and every page allocator record; the label
// is not used.
QOR_EXTERN_C void qorzulemcheck(const char* label);
// Enables (non-zero) or disables the heap validation of qorzulemcheck.
QOR_EXTERN_C void qorzulemSetheapcheck(int flag);
// Reports corrupted memory.
QOR_EXTERN_C void qorzulemko(void);

#endif
