// The test-support object of the test-support companion. Its answers come
// from the environment, so that one library serves every test:
//   "QORTEST_FRAMEWORKS": names answered true by FrameworkWithHardTreatment
//     (comma-separated);
//   "QORTEST_AUTH": "<status>:<level>", the answer of every JQTIsAuthorized;
//   "QORTEST_HARD": "<name>=<limit>", HardTreatment of that name answers
//     false with the limit; other names answer their default.
// The status mode (the end notification) and the multi-run flush are printed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "QORMathematics/QORUnicodeString.h"

namespace {

bool InList(const char* list, const char* name) {
  if (!list || !name) return false;
  std::string l = std::string(",") + list + ",";
  return l.find(std::string(",") + name + ",") != std::string::npos;
}

// "QORTEST_CELLS": the name of a cell class whose cells are printed when the
// library tells of them.
void LogCell(const char* what, const double* cell, const QORZULNewMetaBloc* cls) {
  const char* watched = std::getenv("QORTEST_CELLS");
  if (!watched || !cls || !cls->_Name || std::strcmp(cls->_Name, watched) != 0 || !cell) return;
  std::printf("%s %s\n", what, cls->_Name);
}

class TestJQT : public QORMathJQT {
 public:
  unsigned char DoHardTreatment(const char* name, unsigned char dflt, size_t* limit, unsigned char,
                                unsigned char) override {
    const char* hard = std::getenv("QORTEST_HARD");
    if (!hard || !name) return dflt;
    const char* eq = std::strchr(hard, '=');
    if (!eq || std::string(hard, eq) != name) return dflt;
    if (limit) *limit = std::strtoull(eq + 1, nullptr, 10);
    return 0;
  }
  QORMathAuthJQTStatus DoJQTIsAuthorized(const char*, double& level, unsigned char, unsigned char) override {
    const char* auth = std::getenv("QORTEST_AUTH");
    if (!auth) return 0;
    const char* colon = std::strchr(auth, ':');
    if (colon) level = std::strtod(colon + 1, nullptr);
    return std::atoi(auth);
  }
  unsigned char DoFrameworkWithHardTreatment(const char* name, std::ifstream*, unsigned char) override {
    return InList(std::getenv("QORTEST_FRAMEWORKS"), name);
  }
  void Dolognew(QORZULemoryPOOL*, double* cell, QORZULNewMetaBloc* cls) override { LogCell("lognew", cell, cls); }
  void Dologdel(QORZULemoryPOOL*, double* cell, QORZULNewMetaBloc* cls) override { LogCell("logdel", cell, cls); }
  std::ostream& DoDumpMemory(std::ostream& s, unsigned int level) override { return s << "dump " << level; }
  std::ostream* DoMayBeHelpFull() override { return nullptr; }
  void DoSetStatusMode(short mode) override {
    std::printf("SetStatusMode %d\n", mode);
    std::fflush(stdout);
  }
  std::ostream* DoHelpFullConvert(QORZULOutput&) override { return nullptr; }
  const char* DoGet_QORCX_MEMORY_Log() override { return "companion.log"; }
  void DoFlushZULtkJournaling() override {}
  void DoFlush_qorzulmultirun() override { std::printf("Flush_qorzulmultirun\n"); }
  void DoPop_qorzulmultirun(const QORUnicodeString& name, QORZULOperator*, int value) override {
    std::printf("Pop_qorzulmultirun %s %d\n", name.ConvertToChar(), value);
  }
  unsigned char DoIsJournalingActivated(int) override { return 1; }
  short DoGet_ZULVersionNumber(const char*) override { return 7; }
  char* DoGet_ZULVersionString(short) override { return nullptr; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void QORMathJQTZUL_Init() {
  if (!QORMathJQT::_Debug) QORMathJQT::_Debug = new TestJQT();
}
