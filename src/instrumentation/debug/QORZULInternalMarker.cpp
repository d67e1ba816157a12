// Least body until the runtime-view walker of the host layer lands: the
// marker is never found, so the gate stays closed.
#include "instrumentation/debug/QORZULInternalMarker.h"

namespace qor::debug {

bool FindInternalMarker() { return false; }

}  // namespace qor::debug
