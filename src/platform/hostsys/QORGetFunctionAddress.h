// Late binding: an entry point of an optional companion library, found at
// run time by library name and entry-point name.
#ifndef QOR_platform_hostsys_QORGetFunctionAddress_h
#define QOR_platform_hostsys_QORGetFunctionAddress_h

// What a lookup hands back; its first word is the entry point's address.
// Handles live as long as the process and are shared by equal lookups.
struct QORFunctionHandle {
  void* address;
};

// Finds `entry` in the companion library `library`. The library is opened
// only from this library's own directory, by the file name lib<library>.so,
// never through the loader's search path; a name holding a path is refused.
// Null when the library, the entry point or either name is missing.
// `reserved` and the three integers are accepted for the callers' sake and
// change nothing here.
QORFunctionHandle* QORGetFunctionAddress(const char* library, const char* entry,
                                         const char* reserved, int mode, int flags, int extra);

#endif
