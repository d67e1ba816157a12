// Debug hooks: stable places for breakpoints at notable events, each counting
// its calls.
#ifndef QORMathematics_QORZULDebugHooks_h
#define QORMathematics_QORZULDebugHooks_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

// Fired on every modeller error; returns the new error count.
QOR_EXTERN_C int32_t qorzulerror(void);
// Fired on every throw.
QOR_EXTERN_C int32_t qorzulthrow(void);
// Fired before the null-pointer error is thrown.
QOR_EXTERN_C int32_t qorzulnull(void);
// Fired when an error is released.
QOR_EXTERN_C int32_t qorzulflush(void);
// Fired when an interruption error is thrown.
QOR_EXTERN_C int32_t qorzulinterrupt(void);
// Fired before every late-bound lookup.
QOR_EXTERN_C int32_t qorcxdynamic(void);
// Fired at load and by library declarations; returns 0.
QOR_EXTERN_C int32_t qorzulload(void);
// Fired before the pool log file is opened.
QOR_EXTERN_C void qorcxio(void);
// State -1: nothing more; 0: becomes -1 and fires qorzulerror; else fires it.
QOR_EXTERN_C void qorzulerrordebugoneshotormore(int32_t* state);
// An empty function (no counting): a fixed place for a breakpoint.
QOR_EXTERN_C void qorzulem(void);
// Reads the byte behind a guard against machine faults when flag is 0 or a
// memory checker runs; 0 when the read faulted, else 1 (no counting).
QOR_EXTERN_C int32_t qorzulforcesafeIPR(const unsigned char* address, int32_t flag);

#endif
