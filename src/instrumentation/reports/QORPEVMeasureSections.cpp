// Least bodies of the report sections still to come: the working features,
// the cockpit operations and the per-type files write nothing yet.
#include "QORMathematics/QORPEVMeasure.h"


void QORPEVMeasureGlobal::SetUpdatedStatusReporting(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushCockpitGraph(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushGMTypes() {}
void QORPEVMeasureGlobal::FlushFeatype() {}
