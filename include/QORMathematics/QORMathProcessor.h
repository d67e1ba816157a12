// Processor features, the floating-point mode of the dense layer, and the
// time-stamp and atomic primitives the math thread pool stands on.
// Plain unmangled entry points and data for other libraries.
#ifndef QORMathematics_QORMathProcessor_h
#define QORMathematics_QORMathProcessor_h

#include "QORMathematics/QORBase.h"

// Feature flags: plain data, read on every kernel call. 0 until probed.
QOR_EXTERN_C int32_t QORIsAmd;             // 1 on an AMD processor
QOR_EXTERN_C int32_t QORIsSSE3;            // CPUID 1 ECX bit 0, as read
QOR_EXTERN_C int32_t QORIsFMA;             // CPUID 1 ECX bit 12 in place (4096 or 0)
QOR_EXTERN_C int32_t QORIsAVX;             // 6 when AVX state is enabled by the system, else 0
QOR_EXTERN_C int32_t QORPrefetchDistance;  // bytes; 512 at load, 512 or 832 after AntiRadar

// Bookkeeping of the floating-point mode switch.
QOR_EXTERN_C int32_t QORIsAntiRadar;     // 1 while the guarded switch is on
QOR_EXTERN_C uint32_t QORSauveException; // MXCSR saved by the outermost AntiRadar
QOR_EXTERN_C int32_t QORSauveExCnt;      // nesting count (signed)

QOR_EXTERN_C int QORInitIsAmd(void);
QOR_EXTERN_C int QORInitIsSSE3(void);

// Time-stamp ticks per 1/1024 second; 0 when no reference clock is available.
QOR_EXTERN_C uint64_t QORCpuSpeed(void);

// floor(log2 x), 0 for 0 and 1; callers pass 0xFFFFFFFF00000000 as the mask.
QOR_EXTERN_C int64_t QORLeading1Bit64(uint64_t x, uint64_t upperHalfMask);
// ceil(log2 x): 0 for 1, 32 for 0.
QOR_EXTERN_C uint32_t QORCeilLog2(uint32_t x);

// Deadline counters on a use counter that one thread updates.
// Inc: 1 when the first user arrives after the deadline. Dec: -1 when the
// counter is already below 1, 1 when the last user leaves after the deadline.
QOR_EXTERN_C int64_t QORTestDateAndInc(int64_t* counter, int64_t unused, int64_t deadline);
QOR_EXTERN_C int64_t QORTestDateAndDec(int64_t* counter, int64_t unused, int64_t deadline);

// The nested MXCSR switch: unmasks invalid-operation and division by zero in
// the calling thread. The guarded pair keeps at most one level of its own.
QOR_EXTERN_C void AntiRadar(void);
QOR_EXTERN_C void StdRadar(void);
QOR_EXTERN_C void QORAntiRadar(void);
QOR_EXTERN_C void QORStdRadar(void);

QOR_EXTERN_C void QORAtomicSetBit(volatile uint64_t* word, int64_t bit);
QOR_EXTERN_C void QORAtomicClearBit(volatile uint64_t* word, int64_t bit);
// Stores time-stamp + 128*ticks and returns the old deadline.
QOR_EXTERN_C int64_t QORArmDeadline(volatile int64_t* deadline, int64_t ticks);
QOR_EXTERN_C void QORAtomicAdd(volatile int64_t* word, int64_t value);
QOR_EXTERN_C void QORAtomicExchange(volatile int64_t* word, int64_t value);
QOR_EXTERN_C void QORFlushLine(const volatile void* address);
QOR_EXTERN_C uint64_t QORReadTimeStamp(void);

#endif
