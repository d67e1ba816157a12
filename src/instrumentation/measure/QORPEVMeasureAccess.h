// Test and fuzz access to the measurement's private steps.
#ifndef QOR_instrumentation_measure_QORPEVMeasureAccess_h
#define QOR_instrumentation_measure_QORPEVMeasureAccess_h

#include "QORMathematics/QORPEVMeasure.h"

// Forwards to private steps of QORPEVMeasure so that a test can drive them one at a time, on a
// given object or on the class. The checks made by the public entry points are bypassed: Gathering
// reads the kind from the node, so the caller has to set it first, as StartPush or EndPop would
// do.
struct QORPEVMeasureAccess {
  static void Decode(QORPEVMeasure& m, const char* text) { m.InitByDecodeOptions(text); }
  static void EndOfInit(QORPEVMeasure& m) { m.EndOfInit(); }
  static bool Gathering(QORPEVMeasure& m, QORPEVMeasureNode& n) { return m.Gathering(n); }
  static void Reset() { QORPEVMeasure::ResetMonitored(); }
  static unsigned char OpenMainCSV(unsigned char& isNew, int& file) { return QORPEVMeasure::OpenMainCSV(isNew, file); }
  static void OpenCSV(unsigned char& first, unsigned char& open, int& file) { QORPEVMeasure::OpenCSV(first, open, file); }
  static unsigned char FlushDirectory(QORUnicodeString& d) { return QORPEVMeasure::GetFlushFileName(d); }
  static unsigned char FeatypeDirectory(QORUnicodeString& d) { return QORPEVMeasure::GetFeatypeDirectory(d); }
  static void FlushReporting() { QORPEVMeasure::FlushReporting(); }
  // Forgets the options that the decoding stored process-wide.
  static void ResetStatics();
};

#endif
