// Least bodies of the report sections still to come: the working features,
// the cockpit operations and the GM-type files write nothing yet.
#include "QORMathematics/QORPEVMeasure.h"


void QORPEVMeasureGlobal::SetUpdatedStatusReporting(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushCockpitGraph(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushGMTypes() {}
