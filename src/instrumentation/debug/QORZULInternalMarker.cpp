/*
 * Asks a directory walker for one file matching the marker pattern under code and the marker
 * subdirectory; a zero from GetNext means found, so one call settles it.
 */
#include "instrumentation/debug/QORZULInternalMarker.h"

#include "QORMathematics/QORUnicodeString.h"
#include "platform/hostsys/QORSysRTVWalker.h"

namespace qor::debug {

bool FindInternalMarker() {
  static const QORUnicodeString pattern(kInternalMarkerPattern);
  QORSysRTVWalker walker;
  walker.AppendRTVSubDir("code");
  walker.AppendRTVSubDir(kInternalMarkerSubDir);
  walker.SetPattern(pattern.CastToCharPtr());
  QORUnicodeString found;  // the name itself is not used
  return walker.GetNext(found) == 0;
}

}  // namespace qor::debug
