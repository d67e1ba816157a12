// The play-back companion of the measurement: prints the
// play-back states and the extraction requests it is told about.
#include <cstdio>

#include "QORMathematics/QORBase.h"

QOR_EXTERN_C void QORPEVMeasurePlayBack(int state) {
  std::printf("playback %d\n", state);
  std::fflush(stdout);
}

QOR_EXTERN_C void QORZULItfNameExtracting(int kind) {
  std::printf("extracting %d\n", kind);
  std::fflush(stdout);
}
