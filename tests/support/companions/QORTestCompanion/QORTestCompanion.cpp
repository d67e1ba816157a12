// A real companion library for the late-binding tests: two plain entry points.
#include "QORMathematics/QORBase.h"

QOR_EXTERN_C int QORTestCompanion_Answer() { return 42; }

QOR_EXTERN_C int QORTestCompanion_Twice(int v) { return 2 * v; }
