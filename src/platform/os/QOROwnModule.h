// Where this library's own code was loaded from.
#ifndef QOR_platform_os_QOROwnModule_h
#define QOR_platform_os_QOROwnModule_h

#include <string>

namespace qor::os {

// Absolute, resolved path of the module holding this library's code (the
// shared library, or the program when the objects are linked into it);
// empty when the loader cannot say. Computed once.
const std::string& OwnModulePath();

// Its directory, without a trailing '/'; empty when unknown.
const std::string& OwnModuleDirectory();

}  // namespace qor::os

#endif
