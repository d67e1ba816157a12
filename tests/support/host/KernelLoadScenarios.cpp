// Scenarios of the load sequence, the sessions, the exit callbacks and the
// developer gate: what a process decides once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"

// Prints what the gate and its switches decided in this process.
QOR_HOST_SCENARIO(gate_report) {
  const auto& light = QORZUL_LightSession::Get();
  int gate = QORZULDebugAvailable();
  int searchedByGate = light._InternalEnvironment;
  int internal = QORZULControlInternalVQ_GVQTST();
  std::printf("stage=%d gate=%d searched=%d internal=%d jqt=%d\n", light._DevelopmentStage, gate, searchedByGate,
              internal, QORZULControlUnderJQT());
  std::printf("int=%d fixed=%d level1=%d light=%d\n", QORMathDebug::__integerGetEnv("QOR_TEST_SWITCH"),
              QORExtrapolationFixed(), QORExtrapolationFixedLevel1(), LIGHT_ZUL_MODE());
  std::printf("long=%d float=%g double=%g string=%s\n", QORMathDebug::longGetEnv("QOR_TEST_LONG"),
              QORMathDebug::floatGetEnv("QOR_TEST_REAL"), QORMathDebug::doubleGetEnv("QOR_TEST_REAL"),
              QORMathDebug::stringGetEnv("QOR_TEST_SWITCH") ? QORMathDebug::stringGetEnv("QOR_TEST_SWITCH") : "(null)");
  std::printf("setlight=%d\n", SET_LIGHT_ZUL_MODE(3));
  // Read once: a later change of the environment is not seen.
  ::setenv("QORExtrapolationFixed", "7", 1);
  ::setenv("JQT_LOG_NAME", "Other", 1);
  std::printf("again fixed=%d jqt=%d\n", QORExtrapolationFixed(), QORZULControlUnderJQT());
  return 0;
}

QOR_HOST_SCENARIO(memory_session) {
  const auto& s = QORZULemoryPOOL_Session::GetGlobalSession();
  std::printf("flags=%#x strategy=%d pool=%c raw=%c chunk=%llu unofficial=%d\n", s._Flags, s._DefaultStrategy,
              s._DefaultPoolProvider, s._DefaultRawProvider, static_cast<unsigned long long>(s._ChunkSize),
              QORUnofficialAndNonOptimized);
  return 0;
}

namespace {
int Before1() { std::printf("before1\n"); return 0; }
int Before2() {
  std::printf("before2\n");
  return 0;
}
int BeforeRegistering() {
  std::printf("before-registering\n");
  QORPEVMEM_BeforeExit(&Before2);
  return 0;
}
int AtCode(int code) {
  std::printf("at %d\n", code);
  return code;
}
int At5() { return AtCode(5); }
int At84() { return AtCode(84); }
int At88() { return AtCode(88); }
int Removed() { std::printf("removed ran\n"); return 9; }
}  // namespace

// Registers exit callbacks; they run when the library unloads, after main.
// args: "begin" calls QORPEVMEM_BEGIN; "end=N" calls QORPEVMEM_END(N).
QOR_HOST_SCENARIO(exit_callbacks) {
  QORPEVMEM_BeforeExit(&Before1);
  QORPEVMEM_BeforeExit(&BeforeRegistering);
  QORPEVMEM_AtExit(&At88);
  QORPEVMEM_AtExit(&Removed);
  QORPEVMEM_AtExit(&At5);
  QORPEVMEM_AtExit(&At84);
  QORPEVMEM_AtExit_Remove(&Removed);
  for (const std::string& a : args) {
    if (a == "static") {
      // Made after load: destroyed before the end of process runs.
      struct Late {
        ~Late() { std::printf("late static destroyed\n"); }
      };
      static Late late;
    }
    if (a == "begin") QORPEVMEM_BEGIN();
    if (a.rfind("end=", 0) == 0) QORPEVMEM_END(std::atoi(a.c_str() + 4));
  }
  std::printf("main done\n");
  std::fflush(stdout);
  return 0;
}

// args: log name, event. Gives the session a pool log name as the test
// driver would, then asks for the log of the event twice.
QOR_HOST_SCENARIO(pool_log) {
  auto& s = QORZULemoryPOOL_Session::GetMutableGlobalSession();
  s._Flags |= QORZULemoryPOOL_Session::Flag_MemoryVariable | QORZULemoryPOOL_Session::Flag_LogNameSet;
  s._LogName = ::strdup(args.at(0).c_str());
  auto event = static_cast<QORZULEventGarbage>(std::atoi(args.at(1).c_str()));
  for (int i = 0; i < 2; ++i) {
    const char* name = QORPEVMEM::GetAvailableLog(event);
    std::printf("%s\n", name ? name : "(null)");
  }
  return 0;
}
