// The level-1 operator identifier of the calling thread and the replay hook.
#ifndef QORMathematics_QORZULLevel1Operator_h
#define QORMathematics_QORZULLevel1Operator_h

#include "QORMathematics/QORBase.h"

// The calling thread's level-1 operator name (text owned by the modeller
// that set it), null when none.
QOR_EXTERN_C const char* QORZULGetLevel1OperatorId(void);
QOR_EXTERN_C void QORZULSetLevel1OperatorId(const char* id);
// Asks the replay recorder of the geometric-objects library to keep writing
// its record: its answer, or the error hook's count when it is absent.
QOR_EXTERN_C int QORMathDebugForceKeepWritingRecord(void);

#endif
