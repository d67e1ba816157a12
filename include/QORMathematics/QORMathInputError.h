// QORMathInputError: see the family header.
#ifndef QORMathematics_QORMathInputError_h
#define QORMathematics_QORMathInputError_h
#include "QORMathematics/QORMathError.h"
#endif
