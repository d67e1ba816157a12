// Least bodies until the level-1 operator identifier and the replay hook land.
#include "instrumentation/debug/QORZULLevel1Operator.h"

extern "C" const char* QORZULGetLevel1OperatorId(void) { return nullptr; }
extern "C" int QORMathDebugForceKeepWritingRecord(void) { return 0; }
