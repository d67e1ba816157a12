// Thresholds of the default tolerance copied once per process for hot paths.
#ifndef QOR_primitives_QORPrimitivesThresholds_h
#define QOR_primitives_QORPrimitivesThresholds_h

#include "QORMathematics/QORTolerance.h"

namespace qor::prim {

// Copies relative-test thresholds of the process default tolerance into function-local statics, so
// that hot code skips the tolerance's own reads. Each value is fetched on the first call and kept
// from then on. A copy can stand in for the original because SetScaleInternal gives the relative
// thresholds the same constants at any scale.
inline double EpsgRel() {
  static const double v = QORGetDefaultTolerance().EpsgForRelativeTest();
  return v;
}
inline double EpsilonRel() {
  static const double v = QORGetDefaultTolerance().EpsilonForRelativeTest();
  return v;
}
inline double SquareEpsilonRel() {
  static const double v = QORGetDefaultTolerance().SquareEpsilonForRelativeTest();
  return v;
}
inline double SquareEpsgRel() {
  static const double v = QORGetDefaultTolerance().SquareEpsgForRelativeTest();
  return v;
}
inline double SqrtEpsilonRel() {
  static const double v = QORGetDefaultTolerance().SqrtEpsilonForRelativeTest();
  return v;
}
inline double LargeEpsgRel() {
  static const double v = QORGetDefaultTolerance().LargeEpsgForRelativeTest();
  return v;
}

}  // namespace qor::prim

#endif
