// The test-support object's loading and forwarders, the scenario of the
// running test, and the two harness exits.
#include "QORMathematics/QORMathJQT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULDynamic.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULLevel1Operator.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysProcess.h"
#include "platform/os/QOROsProcess.h"

// While this is null, the forwarders below do nothing or return neutral defaults.
QORMathJQT* QORMathJQT::_Debug = nullptr;
short QORMathJQT::_ForceDebug = 0;

namespace {

// Scenario of the running test; the name is made on first use and kept to
// the end of the process (errors raised late still read it).
unsigned char g_scenarioValid = 0;
// Counts the scenarios set, repeated names included. Clearing the scenario does not reset it.
int g_scenarioNumber = 0;
QORUnicodeString& ScenarioName() {
  static QORUnicodeString* name = new QORUnicodeString();
  return *name;
}

// Calls into the companion run in a protected region: an error it raises is
// discarded.
template <class F>
void Protected(F&& f) {
  // Only QORError::ThrowSmartPtr is caught here; an exception of another type passes through to
  // the caller.
  ZULTkCompatCtx ctx;
  try {
    f();
  } catch (QORError::ThrowSmartPtr& caught) {
    Flush(QORXHContextCxx::CatchBlockProlog(&ctx, 0, caught));
  }
}

// The three conditions are joined: execution is inside main, the internal control agrees, and
// either the test driver is running or the session mode is 3. Both exits below depend on this.
bool HarnessExitsAllowed() {
  const QORZUL_LightSession& light = QORZUL_LightSession::Get();
  const uint32_t flags = QORZULemoryPOOL_Session::GetGlobalSession()._Flags;
  const bool mode3 = (flags & QORZULemoryPOOL_Session::Flag_Mode) == 3;
  return light._InsideMain && QORZULControlInternalVQ_GVQTST() && (QORZULControlUnderJQT() || mode3);
}

void FlushAll() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace

QORMathJQT* QORMathJQT::GetMathJQT() {
  // The decision to load is made once, in the initializer of a local static, which C++ runs under
  // a lock. If an exception leaves the initializer, the static stays unset and the next call tries
  // again.
  static const bool loaded = [] {
    QORZULIsUnderJQT::InitIfNecessary();
    const bool under = QORZULIsUnderJQT::_IsUnderJQT && QORZULIsUnderJQT::_OutputName;
    const bool dev = QORZUL_LightSession::Get()._DevelopmentStage != 0;
    bool load;
    // A normal driver run loads the companion. A performance-only run needs either the debug
    // facility together with QORCX_MEMORY, or a development stage. Outside the driver only the
    // development stage counts.
    if (under && !QORZULIsUnderJQT::_IsPerfOnly)
      load = true;
    else if (under)
      load = (QORZULDebugAvailable() && QORGetEnv("QORCX_MEMORY")) || dev;
    else
      load = dev;
    // An object that is already installed is kept. If Load gives no entry point, init is skipped
    // and callers go on with the defaults.
    if (!_Debug && load)
      if (auto init = reinterpret_cast<void (*)()>(QORZULDynamic::Load(QORZULDynamic::DebugJQT)))
        Protected([&] { init(); });
    return true;
  }();
  (void)loaded;
  // The pointer is read afresh on each call, not remembered by the static, so an object installed
  // after the decision is also returned.
  return _Debug;
}

short QORMathJQT::IsAvailable() { return GetMathJQT() != nullptr; }
// Unlike IsAvailable, this only looks at the pointer and never starts the loading.
short QORMathJQT::IsAlreadyAvailable() { return _Debug != nullptr; }
short QORMathJQT::IsForceDebug() { return _ForceDebug; }

unsigned char QORMathJQT::HardTreatment(const char* name, unsigned char dflt, size_t* limit, unsigned char a,
                                        unsigned char b) {
  // The limit is set before forwarding, so a caller without a companion still gets a defined
  // value, 0x7fffffff, along with its own default as the result.
  if (limit) *limit = 0x7fffffff;
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoHardTreatment(name, dflt, limit, a, b) : dflt;
}
QORMathAuthJQTStatus QORMathJQT::JQTIsAuthorized(const char* name, double& level, unsigned char a,
                                                 unsigned char b) {
  // Without a companion the status is 0 and level keeps the value the caller gave it.
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoJQTIsAuthorized(name, level, a, b) : 0;
}
unsigned char QORMathJQT::FrameworkWithHardTreatment(const char* name, std::ifstream* stream, unsigned char c) {
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoFrameworkWithHardTreatment(name, stream, c) : 0;
}
void QORMathJQT::lognew(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls) {
  if (QORMathJQT* o = GetMathJQT()) o->Dolognew(pool, cell, cls);
}
void QORMathJQT::logdel(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls) {
  if (QORMathJQT* o = GetMathJQT()) o->Dologdel(pool, cell, cls);
}
std::ostream& QORMathJQT::DumpMemory(std::ostream& stream, unsigned int level) {
  QORMathJQT* o = GetMathJQT();
  // The fallback hands back the caller's own stream, so chained output goes on working.
  return o ? o->DoDumpMemory(stream, level) : stream;
}
std::ostream* QORMathJQT::MayBeHelpFull() {
  QORMathJQT* o = GetMathJQT();
  // Null means there is no help stream; callers must test for it before writing.
  return o ? o->DoMayBeHelpFull() : nullptr;
}
void QORMathJQT::SetStatusMode(short mode) {
  if (QORMathJQT* o = GetMathJQT()) o->DoSetStatusMode(mode);
}
std::ostream* QORMathJQT::HelpFullConvert(QORZULOutput& output) {
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoHelpFullConvert(output) : nullptr;
}
const char* QORMathJQT::Get_QORCX_MEMORY_Log() {
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoGet_QORCX_MEMORY_Log() : nullptr;
}
void QORMathJQT::FlushZULtkJournaling() {
  if (QORMathJQT* o = GetMathJQT()) o->DoFlushZULtkJournaling();
}
void QORMathJQT::Flush_qorzulmultirun() {
  if (QORMathJQT* o = GetMathJQT()) o->DoFlush_qorzulmultirun();
}
void QORMathJQT::Pop_qorzulmultirun(const QORUnicodeString& name, QORZULOperator* op, int value) {
  if (QORMathJQT* o = GetMathJQT()) o->DoPop_qorzulmultirun(name, op, value);
}
unsigned char QORMathJQT::IsJournalingActivated(int kind) {
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoIsJournalingActivated(kind) : 0;
}
short QORMathJQT::Get_ZULVersionNumber(const char* name) {
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoGet_ZULVersionNumber(name) : 0;
}
char* QORMathJQT::Get_ZULVersionString(short number) {
  QORMathJQT* o = GetMathJQT();
  return o ? o->DoGet_ZULVersionString(number) : nullptr;
}

unsigned char QORZULIsAuthorized::HardTreatment(const char* name, unsigned char dflt, size_t* limit,
                                                unsigned char a, unsigned char b) {
  return QORMathJQT::HardTreatment(name, dflt, limit, a, b);
}
unsigned char QORZULIsAuthorized::FrameworkWithHardTreatment(const char* name, std::ifstream* stream,
                                                             unsigned char c) {
  return QORMathJQT::FrameworkWithHardTreatment(name, stream, c);
}
short QORMathDebug::Get_ZULVersionNumber(const char* name) { return QORMathJQT::Get_ZULVersionNumber(name); }
char* QORMathDebug::Get_ZULVersionString(short number) { return QORMathJQT::Get_ZULVersionString(number); }

// Scenario.
void QORMathJQT::SetCurrentScenario(const char* name) {
  // A null name clears the scenario. An empty but non-null name is accepted as valid here and
  // raises the number, whereas SetScenario treats an empty name as a clear.
  if (!name) {
    g_scenarioValid = 0;
    ScenarioName() = "";
    return;
  }
  g_scenarioValid = 1;
  ScenarioName() = name;
  ++g_scenarioNumber;
}

unsigned char QORMathJQT::SetScenario(const QORUnicodeString& name) {
  if (name.GetLengthInChar() < 1) {
    g_scenarioValid = 0;
    ScenarioName() = "";
  } else {
    g_scenarioValid = 1;
    ScenarioName() = name;
    ++g_scenarioNumber;
  }
  // The result tells whether a scenario is now set: 1 after a non-empty name, 0 after a clear.
  return g_scenarioValid;
}

unsigned char QORMathJQT::GetScenario(QORUnicodeString& out) {
  // Without a valid scenario the output is overwritten with an empty string, so no earlier content
  // of the caller's variable remains.
  out = g_scenarioValid ? ScenarioName() : QORUnicodeString();
  return g_scenarioValid;
}

const char* QORMathJQT::GetCurrentScenario(size_t* len) {
  // Each thread has its own copy of the text. The returned pointer stays usable until the same
  // thread asks again, which overwrites the buffer.
  thread_local char buffer[256];
  if (!g_scenarioValid) {
    if (len) *len = 0;
    return nullptr;
  }
  const QORUnicodeString& name = ScenarioName();
  // One byte is kept for the terminator: a name of 300 bytes comes back as its first 255, and len
  // reports 255.
  const size_t n = std::min<size_t>(255, static_cast<size_t>(name.GetLengthInByte()));
  std::memcpy(buffer, name.ConvertToChar(), n);
  buffer[n] = '\0';
  if (len) *len = n;
  return buffer;
}

int QORMathJQT::GetCurrentScenarioNumber() { return g_scenarioNumber; }

const char* QORMathJQT::GetValidScenarioName() {
  size_t n = 0;
  // Null when no scenario is set, otherwise the same thread buffer as GetCurrentScenario, with the
  // same lifetime.
  return GetCurrentScenario(&n);
}

// Harness exits.
void QORMathJQT::ExitForJQT(int code) {
  const uint32_t flags = QORZULemoryPOOL_Session::GetGlobalSession()._Flags;
  // A zero code, a disallowed exit or the session's off flag returns before anything is printed,
  // so the caller simply carries on.
  if (code == 0 || !HarnessExitsAllowed() || (flags & QORZULemoryPOOL_Session::Flag_HarnessExitsOff)) return;
  // Both hooks run before the messages, which lets a debugger stop in qorzulthrow with the failing
  // call still on the stack.
  qorzulerror();
  qorzulthrow();
  std::printf("<** QORZULExitForJQT ( %d )\n", code);
  std::printf("<** put a breakpoint under Debugger in global function \"qorzulthrow\"\n");
  if (const char* op = QORZULGetLevel1OperatorId()) std::printf("<** (Level1  operator:  %s)\n", op);
  // The messages are flushed before the driver test because outside the driver this method returns
  // without ending the process.
  std::fflush(stdout);
  if (!QORZULIsUnderJQT::IsUnderJQT(0, 0, nullptr, nullptr)) return;
  std::printf("<* QORMathJQTZUL::_ExitForJQT %d\n", code);
  FlushAll();
  // Inside the unload QORExit ends with _exit: exit() must not run twice.
  QORExit(code <= 255 ? code : 255);
}

void QORMathJQT::FinalExit(int code) {
  // An exit code already set in the light session takes precedence, so this exit leaves it alone.
  if (code == 0 || !HarnessExitsAllowed() || QORZUL_LightSession::Get()._ExitCode != 0) return;
  int pending = 0;
  // A nonzero status that is already pending is kept as well; the exit goes ahead only when the
  // query gives a nonzero result or the pending status is 0.
  if (QORGetExitCode(&pending) == 0 && pending != 0) return;
  std::printf("<* QORMathJQTZUL::_FinalExit %d\n", code);
  std::fflush(stdout);
  // Codes 84 and 66 only add this line; they then take the same road as the other codes.
  if (code == 84 || code == 66) {
    std::printf("<* QORMathJQTZUL::_FinalExit (specific exit restricted to Windows OS due to unstable exit) %d\n",
                code);
    std::fflush(stdout);
  }
  if (!QORZULIsUnderJQT::IsUnderJQT(0, 0, nullptr, nullptr)) return;
  // Buffers are emptied here so that the last messages do not depend on what the immediate exit
  // does with them.
  FlushAll();
  // The process keeps 8 bits of its status: a code the status cannot hold
  // must not read as success.
  qor::os::ExitImmediately(code >= 1 && code <= 255 ? code : 255);
}
