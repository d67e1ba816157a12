// The out-of-memory error, built from preallocated objects.
#ifndef QOR_kernel_memory_QORZULNoMoreMemoryError_h
#define QOR_kernel_memory_QORZULNoMoreMemoryError_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORError;

// A new out-of-memory error for a byte count, or null when no storage is
// left for one.
QOR_API QORError* QORZULNoMoreMemoryError(uint64_t bytes);
// True when the error is the out-of-memory error.
QOR_API bool QORZULIsANoMoreMemoryError(QORError* error);

#endif
