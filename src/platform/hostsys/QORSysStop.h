// The stop of the collections on a broken condition (a position out of
// range): a message on standard error, then abort, so a debugger or a core
// dump shows the caller.
#ifndef QOR_platform_hostsys_QORSysStop_h
#define QOR_platform_hostsys_QORSysStop_h

namespace qor::hostsys {

[[noreturn]] void Stop(const char* expression, const char* file, int line);

}  // namespace qor::hostsys

#endif
