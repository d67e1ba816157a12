// Recognition of the test driver from its environment. Every answer is
// computed once; the names are released at unload.
#include "QORMathematics/QORZULIsUnderJQT.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "instrumentation/testsupport/QORTestSupportLoad.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/os/QOROsProcess.h"

unsigned char QORZULIsUnderJQT::_IsUnderJQT = 0;
unsigned char QORZULIsUnderJQT::_IsPerfOnly = 0;
// The three names are malloc'ed blocks set up once by _LocalInitIfNecessary and freed by
// QORZULIsUnderJQTRelease::Run. The getters hand out these very pointers, so a caller must neither
// free them nor use them after unload.
char* QORZULIsUnderJQT::_OutputName = nullptr;
char* QORZULIsUnderJQT::_InputName = nullptr;
char* QORZULIsUnderJQT::_JqtName = nullptr;
int64_t QORZULIsUnderJQT::_LgrInputName = 0;
int64_t QORZULIsUnderJQT::_LgrJqtName = 0;
unsigned char QORZULIsUnderJQT::__FwWorkspaceLOGInitialised = 0;
unsigned char QORZULIsUnderJQT::_WithFwWorkspaceLOG = 0;
unsigned char QORZULIsUnderJQT::_WithFwWorkspaceLOGSave = 0;
char QORZULIsUnderJQT::_FwWorkspaceLOG[512] = {};
char QORZULIsUnderJQT::_FwWorkspaceLOGSave[512] = {};
char QORZULIsUnderJQT::_QORMathJQTLOG[512] = {};

namespace {

bool Equals(const char* v, const char* text) { return v && std::strcmp(v, text) == 0; }

// Copies length bytes and adds the terminator, so bytes must be at least length + 1. Returns null
// when malloc fails; the caller frees the block.
char* Duplicate(const char* text, size_t length, size_t bytes) {
  char* p = static_cast<char*>(std::malloc(bytes));
  if (!p) return nullptr;
  std::memcpy(p, text, length);
  p[length] = '\0';
  return p;
}

// The measurement's option "log".
bool MeasureWithLogOption() {
  const QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  return m && (m->_W0 & QORPEVOption::W0_Log);
}

// Framework name from one value: the directory just above "FunctionTests".
bool FrameworkFrom(const char* v, char* name) {
  if (!v) return false;
  const char* hit = std::strstr(v, "FunctionTests");
  if (!hit) return false;
  const long p = hit - v;
  if (!(p > 2 && p < 1024)) return false;
  // The character before the match is taken as the separator, whatever it is; the scan back also
  // stops at either slash. For "/ws/Alpha/FunctionTests" p is 10, i stops at 3, start is 4 and
  // length is 5, which gives "Alpha".
  const char c = v[p - 1];
  long i = p - 2;
  while (i >= 0 && v[i] != c && v[i] != '/' && v[i] != '\\') --i;
  const long start = i + 1, length = (p - 1) - start;
  // The caller's buffer holds 64 bytes, 63 characters and the terminator. An empty name, as in
  // "a//FunctionTests", is refused.
  if (length < 1 || length > 63) return false;
  std::memcpy(name, v + start, static_cast<size_t>(length));
  name[length] = '\0';
  return true;
}

}  // namespace

// An early return from the lambda also counts as done, so a failed attempt is not repeated and
// later changes to the environment have no effect.
void QORZULIsUnderJQT::_LocalInitIfNecessary() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::string log;
    if (const char* v = QORGetEnv("JQT_LOG_NAME")) {
      log = v;
    } else {
      QORUnicodeString s;
      s.BuildFromNum(static_cast<int>(qor::os::ProcessId()), "JQT_%d");
      log = s.ConvertToChar();
    }
    const char* out = QORGetEnv("BWZ_JQT_OUT");
    const char* in = QORGetEnv("BWZ_JQT_IN");
    // A JQT_LOG_NAME that is set but empty does not fall back to the process id: it ends here,
    // with the flags at 0 and the names null.
    if (log.empty() || !out || !in || !*in || _QORFileAccess(out, 2, 0) != 0) return;
    const size_t outLen = std::strlen(out), inLen = std::strlen(in);
    std::free(_OutputName);
    std::free(_InputName);
    std::free(_JqtName);
    // Holds directory, '/', log name, '.' and terminator. "/tmp/o" and "T1" give "/tmp/o/T1.", 11
    // bytes with the terminator, within the 13 requested.
    _OutputName = static_cast<char*>(std::malloc(outLen + log.size() + 5));
    _InputName = Duplicate(in, inLen, inLen + 1);
    _JqtName = Duplicate(log.c_str(), log.size(), log.size() + 1);
    // After a failed allocation _IsUnderJQT stays 0, which keeps GetOutput from handing out the
    // unfilled buffer.
    if (!_OutputName || !_InputName || !_JqtName) return;
    _LgrInputName = static_cast<int64_t>(inLen);
    _LgrJqtName = static_cast<int64_t>(log.size());
    const char* memory = QORGetEnv("QORCX_MEMORY");
    // The bare prefix "PerfOnly_" does not count, as more than 9 characters are needed;
    // "PerfOnly_A" does. QORCX_MEMORY may hold "PerfOnly" at any position.
    if ((log.size() > 9 && log.compare(0, 9, "PerfOnly_") == 0) || (memory && std::strstr(memory, "PerfOnly")))
      _IsPerfOnly = 1;
    _IsUnderJQT = 1;
    std::memcpy(_OutputName, out, outLen);
    _OutputName[outLen] = '/';
    std::memcpy(_OutputName + outLen + 1, log.data(), log.size());
    _OutputName[outLen + 1 + log.size()] = '.';
    _OutputName[outLen + 2 + log.size()] = '\0';
  });
}

void QORZULIsUnderJQT::InitIfNecessary() { _LocalInitIfNecessary(); }

// With bufLen 0 the control hook answers and neither buf nor len is written. Otherwise the name,
// and on request '/' and the scenario, are cut to fit and terminated: bufLen 8, name "Test1" and
// scenario "abc" give "Test1/a" and *len 7. The text is filled in even when the returned answer is
// 0, for example in a PerfOnly run.
unsigned char QORZULIsUnderJQT::IsUnderJQT(size_t bufLen, unsigned char withScenario, char* buf, size_t* len) {
  if (bufLen == 0) return QORZULControlUnderJQT();
  _LocalInitIfNecessary();
  const unsigned char under = _IsUnderJQT && _OutputName && !_IsPerfOnly;
  size_t n = 0;
  if (buf && bufLen >= 2) {
    const size_t room = bufLen - 1;
    if (_JqtName) {
      n = std::min(room, static_cast<size_t>(_LgrJqtName));
      std::memcpy(buf, _JqtName, n);
    }
    size_t scenarioLen = 0;
    const char* scenario = withScenario ? QORMathJQT::GetCurrentScenario(&scenarioLen) : nullptr;
    if (scenario && scenarioLen > 0 && n < room) {
      buf[n++] = '/';
      const size_t take = std::min(room - n, scenarioLen);
      std::memcpy(buf + n, scenario, take);
      n += take;
    }
    buf[n] = '\0';
  } else if (buf && bufLen == 1) {
    buf[0] = '\0';
  }
  if (len) *len = n;
  return under;
}

const char* QORZULIsUnderJQT::GetOutput() {
  _LocalInitIfNecessary();
  return _IsUnderJQT && !_IsPerfOnly ? _OutputName : nullptr;
}

const char* QORZULIsUnderJQT::GetInput() {
  _LocalInitIfNecessary();
  return _IsUnderJQT && !_IsPerfOnly ? _InputName : nullptr;
}

// Unlike GetOutput and GetInput, this still gives the name in a PerfOnly run.
const char* QORZULIsUnderJQT::GetJQTName() {
  _LocalInitIfNecessary();
  return _JqtName;
}

unsigned char QORZULIsUnderJQT::IsPerfOnly() {
  _LocalInitIfNecessary();
  return _IsUnderJQT && (!_OutputName || _IsPerfOnly);
}

// The prefix already ends in '.', so name acts as an extension: "/tmp/o/T1." and "txt" give
// "/tmp/o/T1.txt". out is overwritten before name is read, so they must be two different objects.
unsigned char QORZULIsUnderJQT::GetFileComputed(const QORUnicodeString& name, QORUnicodeString& out) {
  const char* prefix = GetOutput();
  if (!prefix) return 0;
  out = prefix;
  out.Append(name);
  return 1;
}

// Reads the environment on each call and does not need the driver to be recognised. Without
// JQT_LOG_NAME it fails; the name made from the process id is not used here.
unsigned char QORZULIsUnderJQT::GetFileReferential(const QORUnicodeString& name, QORUnicodeString& out) {
  const char* ref = QORGetEnv("BWZ_JQT_REF");
  const char* log = QORGetEnv("JQT_LOG_NAME");
  if (!ref || !log) return 0;
  out = ref;
  out.Append("/");
  out.Append(log);
  out.Append(".");
  out.Append(name);
  return 1;
}

const char* QORZULIsUnderJQT::GetFwName() {
  static char name[64];
  // The variables are tried in this order and the first that yields a name wins. The static
  // initialiser runs once, so name does not change under a caller that keeps the pointer.
  static const bool found = [] {
    for (const char* var : {"BWZ_JQT_REF", "BWZ_JQT_IN", "SUBJQT_PROGNAME"})
      if (FrameworkFrom(QORGetEnv(var), name)) return true;
    return false;
  }();
  return found ? name : nullptr;
}

// The workspace root is the part of the output prefix before the framework name. With
// "/ws/Alpha/out/T1." and "Alpha", p is 4, root is "/ws/", and the two paths become "/ws/LOG/" and
// "/ws/LOGSave/".
void QORZULIsUnderJQT::_InitWorkspaceLOG() {
  _LocalInitIfNecessary();
  static std::once_flag once;
  std::call_once(once, [] {
    __FwWorkspaceLOGInitialised = 1;
    const char* fw = GetFwName();
    const char* prefix = GetOutput();
    if (!fw || !prefix) return;
    if (!QORGetEnv("OutilsCXR") && !(QORPEVMeasure::GetSingleton(false) && MeasureWithLogOption())) return;
    const char* hit = std::strstr(prefix, fw);
    if (!hit) return;
    const size_t p = static_cast<size_t>(hit - prefix);
    // At the largest p, 502, the longer suffix "LOGSave/" and the terminator bring the path to 511
    // bytes, within the 512 of the buffers.
    if (!(p > 2 && p < 503) || p + 8 >= 512) return;
    std::string root(prefix, p);
    if (_QORFileAccess(root.c_str(), 4, 0) != 0) return;
    const std::string log = root + "LOG";
    if (_QORFileAccess(log.c_str(), 0, 0) != 0) _QORCreateDirectory(log.c_str());
    if (_QORFileAccess(log.c_str(), 4, 0) != 0) return;
    std::snprintf(_FwWorkspaceLOG, sizeof _FwWorkspaceLOG, "%s/", log.c_str());
    _WithFwWorkspaceLOG = 1;
    // LOGSave is optional and, unlike LOG, is not created when absent; LOG stays valid without it.
    const std::string save = root + "LOGSave";
    if (_QORFileAccess(save.c_str(), 4, 0) == 0) {
      std::snprintf(_FwWorkspaceLOGSave, sizeof _FwWorkspaceLOGSave, "%s/", save.c_str());
      _WithFwWorkspaceLOGSave = 1;
    }
  });
}

const char* QORZULIsUnderJQT::GetWorkspaceLOG() {
  _InitWorkspaceLOG();
  return _WithFwWorkspaceLOG ? _FwWorkspaceLOG : nullptr;
}

const char* QORZULIsUnderJQT::GetWorkspaceLOGSave() {
  _InitWorkspaceLOG();
  return _WithFwWorkspaceLOGSave ? _FwWorkspaceLOGSave : nullptr;
}

const char* QORZULIsUnderJQT::GetQORMathJQTLOG() {
  // Made once under a guard: a second writer must not tear the path under a
  // reader.
  static const bool valid = [] {
    if (!(QORPEVMeasure::GetSingleton(false) && MeasureWithLogOption())) return false;
    const char* ws = GetWorkspaceLOG();
    if (!ws) return false;
    std::string path = std::string(ws) + "CaseStudy";
    if (const char* murvo = QORGetEnv("BWZ_FR_MURVO")) path += std::string(".") + murvo;
    if (const char* os = QORGetEnv("TsdrvOS_Runtime")) path += std::string(".") + os;
    if (path.size() > 510) return false;
    if (_QORFileAccess(path.c_str(), 0, 0) != 0 && _QORCreateDirectory(path.c_str()) != 0) return false;
    std::snprintf(_QORMathJQTLOG, sizeof _QORMathJQTLOG, "%s", path.c_str());
    return true;
  }();
  return valid ? _QORMathJQTLOG : nullptr;
}

namespace {

// The three requests of a check mode: a marked Defects framework, a marked
// NoDefects framework, the variable at "2".
int CheckRequests(const char* defects, const char* noDefects, const char* variable) {
  int s = 0;
  if (QORMathJQT::FrameworkWithHardTreatment(defects, nullptr, 1)) s += 1;
  if (QORMathJQT::FrameworkWithHardTreatment(noDefects, nullptr, 1)) s += 2;
  if (Equals(QORGetEnv(variable), "2")) s += 4;
  return s;
}

// The requests add 1, 2 and 4 to s. The variable at "2", or the NoDefects mark alone, gives 100
// without asking for an authorisation. With the Defects mark the answer decides: for answer 2, a
// level of 2.5 gives 250 and one below 1.0 gives 0, except -2.0, which gives 100. Answer 1 gives
// 500; other answers give 0, or 200 when both marks are set.
int ModeFromRequests(int s, const char* defects) {
  if (s > 3 || s == 2) return 100;
  if (s == 0) return 0;
  double level = 0.0;
  const QORMathAuthJQTStatus answer = QORMathJQT::JQTIsAuthorized(defects, level, 0, 1);
  if (answer == 2) {
    if (level == -2.0) return 100;
    return level < 1.0 ? 0 : static_cast<int>(level * 100);
  }
  if (answer == 1) return 500;
  return s == 1 ? 0 : 200;
}

// The starting value, like any mode below 1, reads as off in the IsUnder functions.
int g_activate = -16, g_olk = -16, g_xscale = -16;

bool Checkable() {
  return !QORPEVMEM::IsExecutedUnderPurify() && QORZULIsUnderJQT::GetOutput() != nullptr &&
         !QORZULIsUnderJQT::IsPerfOnly();
}

}  // namespace

void QORZULIsUnderJQT::InitActivateIfNecessary() {
  static const int mode =
      ModeFromRequests(CheckRequests("EB_ZULActivateChecks_Defects", "EB_ZULActivateChecks_NoDefects",
                                     "ZULActivateChecks"),
                       "EB_ZULActivateChecks_Defects");
  g_activate = mode;
}

void QORZULIsUnderJQT::InitOLKIfNecessary() {
  static const int mode = ModeFromRequests(
      CheckRequests("EB_ZULOlkChecks_Defects", "EB_ZULOlkChecks_NoDefects", "ZULOlkChecks"),
      "EB_ZULOlkChecks_Defects");
  g_olk = mode;
}

// The environment variables are looked at first and settle the mode alone, in this order; the
// framework marks count only when none of the three is set.
void QORZULIsUnderJQT::InitXScaleIfNecessary() {
  static const int mode = [] {
    if (const char* v = QORGetEnv("ZULXScaleChecks")) return Equals(v, "2") ? 5 : 3;
    if (QORGetEnv("ZULQORToleranceErrorThrow")) return 2;
    if (QORGetEnv("ZULQORToleranceErrorDetect")) return 1;
    int m = -1;
    if (QORMathJQT::FrameworkWithHardTreatment("EB_ZULXScaleChecks_NoDefects", nullptr, 1)) m = 5;
    if (QORMathJQT::FrameworkWithHardTreatment("EB_ZULXScaleChecks_Defects", nullptr, 1)) {
      double level = 0.0;
      const QORMathAuthJQTStatus answer = QORMathJQT::JQTIsAuthorized("EB_ZULXScaleChecks_Defects", level, 0, 1);
      // The cast truncates toward zero, so -0.5 counts as 0. Answer 0 ignores the level and answer
      // 1 gives mode 0; otherwise -1 gives 4, -2 gives 5, -3 to -200 give 0 and anything lower
      // gives 4.
      int n = static_cast<int>(level);
      if (n == -216) n = -1;
      if (answer == 0) return m;
      if (answer == 1 || n >= 0) return 0;
      if (n == -1) return 4;
      if (n == -2) return 5;
      if (n >= -200) return 0;
      return 4;
    }
    return m;
  }();
  g_xscale = mode;
}

int QORZULIsUnderJQT::IsUnderActivate() {
  InitActivateIfNecessary();
  return g_activate >= 1 && Checkable() ? g_activate : 0;
}

// The mode is fixed at the first call, but _InsideMain is read each time, so the answer can change
// during a run.
int QORZULIsUnderJQT::IsUnderOLK() {
  InitOLKIfNecessary();
  return g_olk >= 1 && QORZUL_LightSession::Get()._InsideMain && Checkable() ? g_olk : 0;
}

int QORZULIsUnderJQT::IsUnderXScale() {
  InitXScaleIfNecessary();
  return g_xscale >= 1 && GetOutput() != nullptr && !IsPerfOnly() ? g_xscale : 0;
}

unsigned char QORZULIsUnderJQT::IsUnder_QORCX_MEMORY_MAIN_FUNCTION() { return QORZUL_LightSession::Get()._InsideMain; }

// The names are set to null after the free, so a second Run does nothing more. The once_flag is
// already spent if the names were set up, so later calls do not rebuild them: GetOutput, GetInput
// and GetJQTName then return null.
struct QORZULIsUnderJQTRelease {
  static void Run() {
    std::free(QORZULIsUnderJQT::_OutputName);
    std::free(QORZULIsUnderJQT::_InputName);
    std::free(QORZULIsUnderJQT::_JqtName);
    QORZULIsUnderJQT::_OutputName = QORZULIsUnderJQT::_InputName = QORZULIsUnderJQT::_JqtName = nullptr;
    QORZULIsUnderJQT::_IsUnderJQT = 0;
  }
};

void qor::testsupport::ReleaseDriverNames() { QORZULIsUnderJQTRelease::Run(); }
