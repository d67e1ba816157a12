// The self-measurement of the library: one object per process, made on first
// use only when measurement is on.
#ifndef QORMathematics_QORPEVMeasure_h
#define QORMathematics_QORPEVMeasure_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORError;
class QORZULItfNameByType;

class QOR_API QORPEVMeasure {
 public:
  // The measurement object, or null when measurement is off (create false:
  // never made here).
  static QORPEVMeasure* GetSingleton(bool create);
  // Inactive bit 0x20 of the first option word.
  bool IsInactive() const;
  static void Reset_QORPEVMeasure_Computed();
  // The library's end-of-process sequence, run once at unload; may end the
  // process with the exit code it chooses.
  static void EndOfProcess();
  // The third option word (0x100: a user exit is installed).
  uint32_t GetW2() const;
  // The records of the feature types measured, or null.
  QORZULItfNameByType* GetTypeTable() const;
  // Called for every thrown error by the throw path.
  static void LogQORZULError(QORError* error);

 private:
  friend class QORMathJQT;
  // Opens the main report; true with fileNumber 0 when it is not written.
  static unsigned char OpenMainCSV(unsigned char& isNew, int& fileNumber);
};

#endif
