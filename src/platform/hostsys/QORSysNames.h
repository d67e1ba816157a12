// Names that become one file name in one directory (companion libraries,
// settings repositories): no path, nothing that could reach elsewhere.
#ifndef QOR_platform_hostsys_QORSysNames_h
#define QOR_platform_hostsys_QORSysNames_h

namespace qor::hostsys {

// 1 to 128 characters of [A-Za-z0-9_+.-], not starting with '.', no "..".
bool IsPlainName(const char* name);

}  // namespace qor::hostsys

#endif
