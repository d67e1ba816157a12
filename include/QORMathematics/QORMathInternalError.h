// QORMathInternalError: see the family header.
#ifndef QORMathematics_QORMathInternalError_h
#define QORMathematics_QORMathInternalError_h
#include "QORMathematics/QORMathError.h"
#endif
