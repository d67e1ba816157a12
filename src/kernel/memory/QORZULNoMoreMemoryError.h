// The out-of-memory error, built from preallocated objects.
#ifndef QOR_kernel_memory_QORZULNoMoreMemoryError_h
#define QOR_kernel_memory_QORZULNoMoreMemoryError_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORError;

// A new out-of-memory error for a byte count, or null when no storage is
// left for one.
QOR_API QORError* QORZULNoMoreMemoryError(uint64_t bytes);
// The one out-of-memory error kept for the throw path when memory for the
// null-pointer substitute runs out too: shared, never released; one more
// reference for the caller, or null if it could not be made.
QOR_API QORError* QORZULReserveNoMoreMemoryError();
// Load time: makes what telling and raising the error would otherwise make
// on first use (the meta objects of its class and of the null-pointer error).
void QORZULPrepareNoMoreMemoryError();
// True when the error is the out-of-memory error.
QOR_API bool QORZULIsANoMoreMemoryError(QORError* error);

#endif
