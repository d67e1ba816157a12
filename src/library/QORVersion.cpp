/*
 * Returns the library's version string, which a build can override by defining QOR_VERSION_STRING.
 */
#include "QORMathematics/QORMathematics.h"

#ifndef QOR_VERSION_STRING
#define QOR_VERSION_STRING "0.1.0"
#endif

extern "C" const char* QORMathematicsVersion(void) { return QOR_VERSION_STRING; }
