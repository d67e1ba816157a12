// QORMathIntError: see the family header.
#ifndef QORMathematics_QORMathIntError_h
#define QORMathematics_QORMathIntError_h
#include "QORMathematics/QORMathError.h"
#endif
