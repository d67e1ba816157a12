// Test and fuzz access to the measurement's private steps.
#ifndef QOR_instrumentation_measure_QORPEVMeasureAccess_h
#define QOR_instrumentation_measure_QORPEVMeasureAccess_h

#include "QORMathematics/QORPEVMeasure.h"

struct QORPEVMeasureAccess {
  static void Decode(QORPEVMeasure& m, const char* text) { m.InitByDecodeOptions(text); }
  static void EndOfInit(QORPEVMeasure& m) { m.EndOfInit(); }
  static bool Gathering(QORPEVMeasure& m, QORPEVMeasureNode& n) { return m.Gathering(n); }
  static void Reset() { QORPEVMeasure::ResetMonitored(); }
  // Forgets the options that the decoding stored process-wide.
  static void ResetStatics();
};

#endif
