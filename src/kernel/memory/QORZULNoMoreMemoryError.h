// The out-of-memory error, built from preallocated objects.
#ifndef QOR_kernel_memory_QORZULNoMoreMemoryError_h
#define QOR_kernel_memory_QORZULNoMoreMemoryError_h

#include <cstdint>

#include "QORMathematics/QORMathInNoMoreMemory.h"

// The one out-of-memory error kept for the throw path when memory for the
// null-pointer substitute runs out too: shared, never released; one more
// reference for the caller, or null if it could not be made.
QORError* QORZULReserveNoMoreMemoryError();
// Load time: makes what telling and raising the error would otherwise make
// on first use (the meta objects of its class and of the null-pointer error).
void QORZULPrepareNoMoreMemoryError();

#endif
