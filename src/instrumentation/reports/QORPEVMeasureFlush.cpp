// Least body until the main report lands: the flush writes nothing.
#include "QORMathematics/QORPEVMeasure.h"

void QORPEVMeasureGlobal::FlushReporting() {}
