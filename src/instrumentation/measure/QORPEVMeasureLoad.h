// Load and unload steps of the measurement.
#ifndef QOR_instrumentation_measure_QORPEVMeasureLoad_h
#define QOR_instrumentation_measure_QORPEVMeasureLoad_h

namespace qor::measure {
// Starts the session timer (which takes the activation decision) and makes
// the predefined nodes.
void LoadStep();
// Destroys the measurement object when the end of process left one.
void DestroyObject();
}  // namespace qor::measure

#endif
