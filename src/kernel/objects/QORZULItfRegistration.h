// The library's registration table for the host object model: a data section
// of its own, "kobom", holding a null entry, six registration functions and a
// null entry. At load the kernel builds one module over it, which runs them.
#ifndef QOR_kernel_objects_QORZULItfRegistration_h
#define QOR_kernel_objects_QORZULItfRegistration_h

#include "QORMathematics/QORBaseUnknown.h"

// The module made over the table; its address is valid before it is built
// (the registration functions return it while the module runs them).
QOROMModule* QORZULKernelModule();

// Each registers one interface identifier with its meta object and returns
// the module's address. In the table's order:
void* QORDUFCoreIContent_Registration();
void* QORDUFCoreIDomain_Registration();
void* QORIGetScale3D_Registration();
void* QORIMathLine_Registration();
void* QORIMathPlane_Registration();
void* QORIMathPoint_Registration();

namespace qor::kernel {
// Load steps: the meta classes of the two generic interfaces, then the
// module over the registration table.
void BuildGenericInterfaceMetaClasses();
void BuildObjectModelModule();
}  // namespace qor::kernel

#endif
