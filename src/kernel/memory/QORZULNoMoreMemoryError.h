// The out-of-memory error, built from preallocated objects.
#ifndef QOR_kernel_memory_QORZULNoMoreMemoryError_h
#define QOR_kernel_memory_QORZULNoMoreMemoryError_h

#include "QORMathematics/QORBase.h"

class QORError;

// True when the error is the out-of-memory error.
QOR_API bool QORZULIsANoMoreMemoryError(QORError* error);

#endif
