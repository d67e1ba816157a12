// Scenarios of the error services whose effect is on the whole process.
#include <cstdio>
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

namespace {
// Holds an error past the end of main, as a static object of another
// library would.
struct LateKeeper {
  QORError* error = nullptr;
  ~LateKeeper() {
    if (!error) return;
    std::ostringstream os;
    QORZULDumpThrow(nullptr, 0, &os, error);
    Flush(error);
    std::printf("released at unload: %s\n", os.str().empty() ? "no dump" : "dumped");
    std::fflush(stdout);
  }
};
LateKeeper g_lateKeeper;
}  // namespace

QOR_HOST_SCENARIO(error_released_at_unload) {
  g_lateKeeper.error = new QORMathInputError(0x20001);
  // Made after the keeper: destroyed before it.
  std::ostringstream os;
  QORZULDumpThrow(nullptr, 0, &os, g_lateKeeper.error);
  std::string id = g_lateKeeper.error->IsA();
  return id == "QORMathInputError" ? 0 : 1;
}
