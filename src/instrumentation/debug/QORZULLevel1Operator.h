// The level-1 operator identifier of the calling thread and the replay hook.
#ifndef QOR_instrumentation_debug_QORZULLevel1Operator_h
#define QOR_instrumentation_debug_QORZULLevel1Operator_h

#include "QORMathematics/QORBase.h"

// The calling thread's level-1 operator name, null when none.
QOR_EXTERN_C const char* QORZULGetLevel1OperatorId(void);
// Asks the replay recorder to keep writing its record.
QOR_EXTERN_C int QORMathDebugForceKeepWritingRecord(void);

#endif
