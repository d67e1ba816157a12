#include "kernel/objects/QORZULItfRegistration.h"

#include <new>

#include "QORMathematics/QORError.h"

// The table itself is the library's (library/QORObjectModelTable.cpp): it
// names registration functions of the layers above. The linker gives the
// bounds of its section as __start_kobom and __stop_kobom.
extern "C" {
extern QOROMRegisterFn __start_kobom[];
extern QOROMRegisterFn __stop_kobom[];
}

namespace {
alignas(QOROMModule) unsigned char g_module[sizeof(QOROMModule)];
bool g_built = false;
}  // namespace

QOROMModule* QORZULKernelModule() { return reinterpret_cast<QOROMModule*>(g_module); }

namespace qor::kernel {

void BuildObjectModelModule() {
  if (g_built) return;
  // Entries 0 to 7: the start of the section and 56 bytes on.
  if (__stop_kobom - __start_kobom < 8)
    QORFatalErrorSimple("kobom holds 8 entries", R"(Mathematics\QORZULKernel.m\src\QORZULItfRegistration)", 1);
  const QOROMModuleInfo info{__start_kobom, __start_kobom + 7};
  new (g_module) QOROMModule(info);
  g_built = true;
}

}  // namespace qor::kernel
