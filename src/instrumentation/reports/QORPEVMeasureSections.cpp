// Least bodies of the report sections still to come: the diagnostic lists,
// the working features, the cockpit operations and the per-type files write
// nothing yet.
#include "QORMathematics/QORPEVMeasure.h"

int64_t QORPEVMeasureGlobal::_NbGeoFactoryLeak = 0;
uint64_t QORPEVMeasureGlobal::_GeoFactoryMask = 0;

void QORPEVMeasureGlobal::FlushVariableNodes(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::SetUpdatedStatusReporting(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushLeanRoots(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushStackTraces(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushCockpitGraph(QORechSetOfChar&) {}
void QORPEVMeasureGlobal::FlushGMTypes() {}
void QORPEVMeasureGlobal::FlushFeatype() {}
bool QORPEVMeasureGlobal::HasStackTraces() const { return false; }
bool QORPEVMeasureGlobal::HasLeanRoots() const { return false; }
