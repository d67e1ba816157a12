// The debug-services object of the debug companion. "QORTEST_CHANGE_EXIT"
// set: musteChangeExit answers that value instead of the code. The pool
// statistics answer fixed figures (3 records, 4096, ratio 0.5) and printing
// them says so.
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "QORMathematics/QORMathDebug.h"

namespace {

// Answers come from constants or the environment and no call changes any state, so the order of
// calls does not matter. One instance, installed by the entry point below, serves the whole
// process.
class TestDebug : public QORMathDebug {
 public:
  QORTrace* DoTrace(const char*, const char*, short, const char*, int) override { return nullptr; }
  int DoTraceIsActive(const char*) override { return 1; }
  QORMathStreamDump* DoCreateQORMathStreamDump(QORMathStreamImpl*) override { return nullptr; }
  void DoQORPEVMEM_PrintStats(QORZULOutput&) override { std::printf("companion PrintStats\n"); }
  // The count is 3 while the record pointer is null, so a caller must test the pointer before
  // walking the records. The unnamed size is not written and keeps the caller's value.
  void DoQORPEVMEM_GetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t&, double& ratio) override {
    count = 3;
    stats = nullptr;
    a = 4096;
    ratio = 0.5;
  }
  int DomusteChangeExit(int code) override {
    const char* v = std::getenv("QORTEST_CHANGE_EXIT");
    // Read again at each call. With "7" set, code 3 becomes 7; text that does not start with a
    // number gives 0.
    return v ? std::atoi(v) : code;
  }
  void DoHelp_QORCX_MEMORY(std::ostream&) override {}
  int DoZULVersionDebugNumber() override { return 3; }
  const ZULVersionDebug* DoZULVersionDebugAccess(int) override { return nullptr; }
  short DoZUL_Versionning(const char*) override { return 0; }
  // Hands the value back without storing it, so DoZUL_Versionning still answers 0 afterwards.
  short DoSet_ZUL_Versionning(const char*, short value) override { return value; }
  short DoReset_ZUL_Versionning(const char*) override { return 0; }
  void DoReset_All_ZUL_Versionning() override {}
  void DoDumpFloatingPointControl(std::ostream&) override {}
  unsigned int DoSetFloatingPointControl() override { return 0; }
  void DoGetPerformanceData_IO(unsigned int&, unsigned int&, unsigned int&, unsigned int&, unsigned int&,
                               unsigned int&) override {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void QORZulDebugMath_Init() {
  // An object already installed is kept, so calling this again neither replaces nor leaks one.
  if (!QORMathDebug::_Debug) QORMathDebug::_Debug = new TestDebug();
}
