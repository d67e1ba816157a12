// QORMathInError: see the family header.
#ifndef QORMathematics_QORMathInError_h
#define QORMathematics_QORMathInError_h
#include "QORMathematics/QORMathError.h"
#endif
