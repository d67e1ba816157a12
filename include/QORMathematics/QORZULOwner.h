// QORZULOwner: see QORZULExclusive.h.
#ifndef QORMathematics_QORZULOwner_h
#define QORMathematics_QORZULOwner_h
#include "QORMathematics/QORZULExclusive.h"
#endif
