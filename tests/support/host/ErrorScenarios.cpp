// Scenarios of the error services whose effect is on the whole process.
#include <iostream>
#include <sstream>

#include "HostScenario.h"
#include "QORMathematics/QORMathError.h"

QOR_HOST_SCENARIO(fatal_error) {
  QORFatalErrorSimple("iPos > 0 && iPos <= _Size", R"(Mathematics\QORZULKernel.m\src\QORZULPointerPList)", 22);
}

QOR_HOST_SCENARIO(check_failure) {
  QORSysCheckFailureSimple("pItf != NULL", R"(Mathematics\QORZULKernel.m\src\QORZULItfInternalData)", 7);
  return 3;
}

// Dumps one error to standard output; the once-read settings decide what more.
QOR_HOST_SCENARIO(dump_throw) {
  QORError* e = new QORMathInputError(0x20003);
  QORZULDumpThrow(nullptr, 0, &std::cout, e);
  Flush(e);
  return 0;
}
