// The error log is exported: see QORMathematics/QORZULErrorLog.h.
#include "QORMathematics/QORZULErrorLog.h"
