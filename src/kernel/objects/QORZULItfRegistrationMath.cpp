// Least bodies of the registration functions of the four math interfaces:
// their identifiers and meta objects come with the object-model glue of the
// primitives, whose definitions replace these.
#include "kernel/objects/QORZULItfRegistration.h"

void* QORIGetScale3D_Registration() { return QORZULKernelModule(); }
void* QORIMathLine_Registration() { return QORZULKernelModule(); }
void* QORIMathPlane_Registration() { return QORZULKernelModule(); }
void* QORIMathPoint_Registration() { return QORZULKernelModule(); }
