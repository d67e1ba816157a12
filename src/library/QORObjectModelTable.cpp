// The library's registration table for the host object model, in a section
// of its own that the kernel's module reads (kernel/objects). It lies here,
// above every subsystem, because it names the interfaces of several of them.
#include "kernel/objects/QORZULItfRegistration.h"

__attribute__((used, section("kobom"))) QOROMRegisterFn QORZULKobomTable[8] = {
    nullptr,
    &QORDUFCoreIContent_Registration,
    &QORDUFCoreIDomain_Registration,
    &QORIGetScale3D_Registration,
    &QORIMathLine_Registration,
    &QORIMathPlane_Registration,
    &QORIMathPoint_Registration,
    nullptr,
};
