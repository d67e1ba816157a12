// Companion libraries of the measurement and the one-time entry-point lookup.
#ifndef QOR_instrumentation_measure_QORPEVMeasureLinks_h
#define QOR_instrumentation_measure_QORPEVMeasureLinks_h

#include <cstdint>

#include "QORMathematics/QORError.h"

namespace qor::measure {

// File names lib<name>.so beside the library.
constexpr const char* kStreamLibrary = "QORMathStream";        // "QORGMLevelUpgrade"
constexpr const char* kSpecQueryLibrary = "QORMathSpecQuery";  // play-back and name completion
constexpr const char* kGeoObjectsLibrary = "QORMathGeoObjects";
// The built-in purge exit of the geometric-objects library.
constexpr const char* kPurgeExit = "QORPEVMeasurePurgeExit.QORMathGeoObjects";

// Address of an entry point of the play-back companion (libQORMathSpecQuery.so), or null.
void* SpecQueryEntry(const char* entry, int mode);

// Runs a call into another library; an error it raises is discarded.
template <class F>
void Protected(F&& call) {
  ZULTkCompatCtx ctx;
  try {
    call();
  } catch (QORError::ThrowSmartPtr& caught) {
    Flush(QORXHContextCxx::CatchBlockProlog(&ctx, 0, caught));
  }
}

// Numeric value of an options text: leading blanks, a sign and decimal
// digits, as atoi reads them, but saturating instead of overflowing.
int64_t ParseInteger(const char* text);

}  // namespace qor::measure

#endif
