// The internal marker of the product's internal installation: a file
// matching "GVQTST*" in the directory code/QORInternalVQ of a runtime-view
// root.
#ifndef QOR_instrumentation_debug_QORZULInternalMarker_h
#define QOR_instrumentation_debug_QORZULInternalMarker_h

namespace qor::debug {

inline constexpr const char* kInternalMarkerSubDir = "QORInternalVQ";
inline constexpr const char* kInternalMarkerPattern = "GVQTST*";

// True when the runtime view holds the marker. Searched by the caller once.
bool FindInternalMarker();

}  // namespace qor::debug

#endif
