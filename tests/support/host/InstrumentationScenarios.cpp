// Scenarios of the test support: what the driver's environment decides once
// per process, the companions found by name, and the exits.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORMathFP.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "QORMathematics/QORZUL_LightSession.h"

namespace {
const char* OrNull(const char* s) { return s ? s : "(null)"; }
}

// What the driver detection decided; args[0] (optional): a buffer length for
// IsUnderJQT, args[1]: a scenario name to set first.
QOR_HOST_SCENARIO(jqt_report) {
  size_t bufLen = args.size() > 0 ? std::strtoul(args[0].c_str(), nullptr, 10) : 64;
  if (args.size() > 1) QORMathJQT::SetCurrentScenario(args[1].c_str());
  char buf[512];
  std::memset(buf, 'X', sizeof buf);
  size_t len = 99;
  int under = QORZULIsUnderJQT::IsUnderJQT(bufLen, 1, buf, &len);
  std::printf("control=%d under=%d len=%zu buf=[%.*s] nul=%d\n", QORZULIsUnderJQT::IsUnderJQT(0, 0, nullptr, nullptr),
              under, len, static_cast<int>(len), buf, bufLen > 0 && buf[len] == '\0');
  std::printf("output=%s input=%s name=%s perf=%d\n", OrNull(QORZULIsUnderJQT::GetOutput()),
              OrNull(QORZULIsUnderJQT::GetInput()), OrNull(QORZULIsUnderJQT::GetJQTName()),
              QORZULIsUnderJQT::IsPerfOnly());
  std::printf("fw=%s activate=%d olk=%d xscale=%d\n", OrNull(QORZULIsUnderJQT::GetFwName()),
              QORZULIsUnderJQT::IsUnderActivate(), QORZULIsUnderJQT::IsUnderOLK(), QORZULIsUnderJQT::IsUnderXScale());
  QORUnicodeString computed, ref;
  int c = QORZULIsUnderJQT::GetFileComputed("trace.csv", computed);
  int r = QORZULIsUnderJQT::GetFileReferential("ref.csv", ref);
  std::printf("computed=%d:%s referential=%d:%s\n", c, computed.ConvertToChar(), r, ref.ConvertToChar());
  std::printf("workspace=%s save=%s\n", OrNull(QORZULIsUnderJQT::GetWorkspaceLOG()),
              OrNull(QORZULIsUnderJQT::GetWorkspaceLOGSave()));
  return 0;
}

// QORPEVMEM_BEGIN when args[1] is "main", then the harness exit with args[0];
// 0 when it returned.
QOR_HOST_SCENARIO(jqt_exit) {
  if (args.size() > 1 && args[1] == "main") QORPEVMEM_BEGIN();
  QORMathJQT::ExitForJQT(std::atoi(args.at(0).c_str()));
  std::printf("returned\n");
  return 0;
}

namespace {
int g_atExitCode = 0;
int AtExitCode() { return g_atExitCode; }
}  // namespace

// A test program's main that lets an at-exit callback choose args[0]: the end
// of process hands it to the final exit.
QOR_HOST_SCENARIO(jqt_final_exit) {
  QORPEVMEM_BEGIN();
  g_atExitCode = std::atoi(args.at(0).c_str());
  QORPEVMEM_AtExit(&AtExitCode);
  std::printf("main done\n");
  std::fflush(stdout);
  return 0;
}

// The test-support object: loaded or not, and its answers.
QOR_HOST_SCENARIO(testsupport_report) {
  std::printf("already=%d\n", QORMathJQT::IsAlreadyAvailable());
  std::printf("available=%d\n", QORMathJQT::IsAvailable());
  size_t limit = 0;
  int hard = QORMathJQT::HardTreatment("QORCX_MEMORY.txt", 1, &limit, 0, 1);
  std::ostringstream s;
  QORMathJQT::DumpMemory(s, 3);
  std::printf("hard=%d limit=%zu fw=%d version=%d dump=[%s] log=%s\n", hard, limit,
              QORZULIsAuthorized::FrameworkWithHardTreatment("Mine", nullptr, 0), QORMathDebug::Get_ZULVersionNumber("x"),
              s.str().c_str(), OrNull(QORMathJQT::Get_QORCX_MEMORY_Log()));
  QORUnicodeString name("Run1");
  qorzulmultirun(name, nullptr, 4);
  return 0;
}

// The debug-services object: loaded or not, and one of its answers.
QOR_HOST_SCENARIO(debug_report) {
  std::printf("debug=%d change=%d number=%d\n", QORMathDebug::IsAvailable(), QORMathDebug::musteChangeExit(5),
              QORMathDebug::ZULVersionDebugNumber());
  std::printf("fpmask=%#x fpvalue=%#x public=%#x\n", QORMathDebug::_FPControlMask(), QORMathDebug::_FPControlValue(),
              QORMathDebug::DecodeFloatingPointControlEnv());
  return 0;
}

// Creation records of args[0..]: "c<n>" records object n created, "d<n>"
// deleted, "dump" dumps.
QOR_HOST_SCENARIO(debug_records) {
  static double objects[4];
  for (const std::string& a : args) {
    try {
      if (a == "dump") {
        std::printf("dump=%d\n", QORMathDebug::RecordDump());
      } else {
        void* o = &objects[a[1] - '0'];
        int pos = a[0] == 'c' ? QORMathDebug::RecordCreation(o) : QORMathDebug::RecordDeletion(o);
        std::printf("%s=%d\n", a.c_str(), pos);
      }
    } catch (QORError::ThrowSmartPtr&) {
      std::printf("%s raised\n", a.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

// One NaN check: args[0] "1" asks for the raise.
QOR_HOST_SCENARIO(fp_nan) {
  QORPEVMEM_BEGIN();
  try {
    int r = QORMathIsAGoodNumber(std::numeric_limits<double>::quiet_NaN(), args.empty() ? 0 : std::atoi(args[0].c_str()));
    std::printf("result=%d checks=%lld bad=%lld\n", r, static_cast<long long>(QORMathIsAGoodNumberOfCheck()),
                static_cast<long long>(QORMathNumberOfBadCheck()));
  } catch (QORError::ThrowSmartPtr& e) {
    std::printf("raised %s\n", e->GetMsgId() ? e->GetMsgId() : "?");
  }
  return 0;
}

// A test program's main that keeps args[0] cells of a class of its own and
// gives back args[1] of them.
QOR_HOST_SCENARIO(watchdog_leaks) {
  QORPEVMEM_BEGIN();
  const int taken = std::atoi(args.at(0).c_str());
  const int given = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
  // args[2]: the exit code an at-exit callback chooses before the watchdog runs.
  if (args.size() > 2) {
    g_atExitCode = std::atoi(args[2].c_str());
    QORPEVMEM_AtExit(&AtExitCode);
  }
  QORZULNewMetaBloc* cls = qorzulinit(128, 8, 8, "QORTestLeaky", qorzulPoolTEMP);
  // Kept reachable: the leak checker of a sanitizer build must not report them.
  static std::vector<void*>* cells = new std::vector<void*>();
  for (int i = 0; i < taken; ++i) {
    cells->push_back(qorzulnew(cls, 128));
    std::memset(cells->back(), 0, 128);
    static_cast<uint32_t*>(cells->back())[24] = 1000u + static_cast<uint32_t>(i);
  }
  for (int i = 0; i < given; ++i) qorzuldel(cls, (*cells)[static_cast<size_t>(i)]);
  std::printf("strategy=%d\n", qorzulPoolTEMP->GetStrategy());
  std::fflush(stdout);
  return 0;
}

// The stream position read at load.
QOR_HOST_SCENARIO(stream_position) {
  std::printf("position=%d\n", _QORMathStream);
  _qormathstream(100, 10);
  return 0;
}
