// Raw byte blocks by provider letter, the typed arrays over the size classes
// and the packed arrays of pointers.
#ifndef QORMathematics_QORZULemory_h
#define QORMathematics_QORZULemory_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORPEVMEM;

// Providers: 'x' the configured default, 'm' C heap, 'a' size classes of
// "TEMP", 'h' the session's private heap, 'n' operator new, 's' system pool.
// At least `bytes` bytes, 8-byte aligned; null for 0 bytes. Exhaustion raises
// QORMathInNoMoreMemory as a C++ exception, never a null: call it from C++.
QOR_EXTERN_C void* QORZULemBook(size_t bytes, char provider);
// The letter must be the one the block was booked with; null does nothing.
// A block of the private heap ('h') that the heap does not hold raises the
// null-pointer error.
QOR_EXTERN_C void QORZULemClear(void* block, char provider);
// Books the new size, copies the smaller size, clears the old block.
QOR_EXTERN_C void* QORZULemExtend(size_t oldBytes, void* oldBlock, size_t newBytes, char provider);
// Outstanding blocks, booked count, booked bytes, measured bytes booked and cleared.
QOR_EXTERN_C void QORPEVMEMStats_GetQORZULemBook(uint64_t* outstanding, uint64_t* booked, uint64_t* bookedBytes,
                                                 uint64_t* measuredBooked, uint64_t* measuredCleared);
// Blocks counted by size: bucket min(booked size / 64, 16).
QOR_EXTERN_C uint32_t QORPEVMEMStats_GetQORZULemBookHistogram(int bucket);
// Times a private heap was destroyed.
QOR_API extern int32_t QORCX_HeapDestroy;

// Typed arrays over the "GEOM" size classes: New of 0 is null, Del of null or
// 0 does nothing, Resize keeps the block within one size class.
QOR_EXTERN_C uint8_t* QORZULArrayBytesNew(size_t n);
QOR_EXTERN_C void QORZULArrayBytesDel(uint8_t* block, size_t n);
QOR_EXTERN_C uint8_t* QORZULArrayBytesResize(uint8_t* block, size_t oldCount, size_t newCount);
QOR_EXTERN_C double* QORZULArrayDoubleNew(size_t n);
QOR_EXTERN_C void QORZULArrayDoubleDel(double* block, size_t n);
QOR_EXTERN_C double* QORZULArrayDoubleResize(double* block, size_t oldCount, size_t newCount);
QOR_EXTERN_C float* QORZULArrayFloatNew(size_t n);
QOR_EXTERN_C void QORZULArrayFloatDel(float* block, size_t n);
QOR_EXTERN_C float* QORZULArrayFloatResize(float* block, size_t oldCount, size_t newCount);
QOR_EXTERN_C void** QORZULArrayPtrsResize(void** block, size_t oldCount, size_t newCount);
// n doubles followed by n 16-bit integers.
QOR_EXTERN_C double* QORZULArrayDoubleShortNew(size_t n, int16_t** shorts);
QOR_EXTERN_C void QORZULArrayDoubleShortDel(double* block, size_t n, int16_t* shorts);
// n pointer-size unsigned values followed by n bytes.
QOR_EXTERN_C uintptr_t* QORZULArrayUPtrsUCharNew(size_t n);
QOR_EXTERN_C void QORZULArrayUPtrsUCharDel(uintptr_t* block, size_t n);
QOR_EXTERN_C uintptr_t* QORZULArrayUPtrsUCharResize(uintptr_t* block, size_t oldCount, size_t newCount);
// Doubles in the size classes of the given pool.
QOR_EXTERN_C double* QORZULTemporaryArrayDoubleNew(size_t n, QORPEVMEM* pool);
QOR_EXTERN_C void QORZULTemporaryArrayDoubleDel(double* block, size_t n, QORPEVMEM* pool);
QOR_EXTERN_C double* QORZULTemporaryArrayDoubleResize(double* block, size_t oldCount, size_t newCount,
                                                      QORPEVMEM* pool);
QOR_EXTERN_C void QORZULArrayStatsOutside(uint64_t* a, uint64_t* b, uint64_t* c);

// One header word (low 32 bits: signed count), then count pointer slots.
struct _QORZULPackedArrayOfPointers {
  int32_t _Count;
  int32_t _Unused;
  void* _Slots[1];
};
QOR_API _QORZULPackedArrayOfPointers* new_QORZULPackedArrayOfPointers(int count);
QOR_API _QORZULPackedArrayOfPointers* duplicate_QORZULPackedArrayOfPointers(const _QORZULPackedArrayOfPointers* array);
QOR_API void delete_QORZULPackedArrayOfPointers(_QORZULPackedArrayOfPointers*& array);

#endif
