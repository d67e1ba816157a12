// The scale an operator of the modeller works at, posted before it runs so
// that low-level code can read it without an extra argument.
#ifndef QORMathematics_QORMathDebugScale_h
#define QORMathematics_QORMathDebugScale_h

#include "QORMathematics/QORBase.h"

// The newest scale posted, else the debug scale (1.0, or under the driver's
// scale-check mode with "ZULDebugScale" defined, the environment scale).
QOR_EXTERN_C double QORMathDebugScale(void);
// Posts value for operator op.
QOR_EXTERN_C void QORMathStackScale(void* op, double value);
// Removes op's newest post and every newer one.
QOR_EXTERN_C void QORMathUnstackScale(void* op);

#endif
