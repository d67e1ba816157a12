// Sixteen process-wide cycle-counter stopwatches (slots 0 to 15).
// Unsynchronised: a slot is driven by one thread at a time.
#ifndef QORMathematics_QORMathTimers_h
#define QORMathematics_QORMathTimers_h

#include <cstdio>

#include "QORMathematics/QORBase.h"

QOR_EXTERN_C void TimeStart(int64_t slot, uint64_t weight);
QOR_EXTERN_C void TimeStop(int64_t slot);
// Milliseconds at a fixed 2 million cycles per millisecond.
QOR_EXTERN_C uint64_t TimeGet(int64_t slot);
QOR_EXTERN_C uint64_t TimeGetCorr(int64_t slot);
QOR_EXTERN_C int64_t CycleGet(int64_t slot);
QOR_EXTERN_C void TimeReset(void);
QOR_EXTERN_C void TimeDisplay(int64_t slot);
QOR_EXTERN_C void TimeInfoDisplay(int64_t slot, const char* text, FILE* stream);
QOR_EXTERN_C uint64_t QORGetDate(void);

#endif
