// Umbrella header of the library.
#ifndef QORMathematics_QORMathematics_h
#define QORMathematics_QORMathematics_h

#include "QORMathematics/QORBase.h"

// Library version as "major.minor.patch".
QOR_EXTERN_C const char* QORMathematicsVersion(void);

#endif
