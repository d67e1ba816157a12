// Spy of declared special memory handlers: a handler never withdrawn shows
// at unload, and in memory-check mode as a leak with its declaration's call
// stack. On with the developer switch "QORZULSpecialHandler" (2: traces).
#ifndef QORMathematics_QORZULSpecialHandlerSpyer_h
#define QORMathematics_QORZULSpecialHandlerSpyer_h

#include "QORMathematics/QORBase.h"

// Declares (declare non-zero) or withdraws a special handler.
QOR_API void QORZULSpecialHandlerSpyer(const void* handler, int declare);
// Where a debugger stops on the first declaration and on the watched number.
QOR_EXTERN_C void QORZULSpecialHandlerSpyerBreakPoint(void);

#endif
