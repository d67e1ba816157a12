// Least bodies until the report files land: the flush writes nothing and the
// main report is never opened.
#include "QORMathematics/QORPEVMeasure.h"

void QORPEVMeasureGlobal::FlushReporting() {}

unsigned char QORPEVMeasure::OpenMainCSV(unsigned char& isNew, int& fileNumber) {
  isNew = 0;
  fileNumber = 0;
  return 0;
}
