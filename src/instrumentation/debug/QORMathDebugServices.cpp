// The debug-services object: its loading, forwarders, the creation records
// and the floating-point control variable.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULDynamic.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "platform/hostsys/QORGetEnv.h"

// Stays null until a debug object is installed; the forwarders below test it on each call and fall
// back to a neutral answer.
QORMathDebug* QORMathDebug::_Debug = nullptr;
const char* QORMathDebug::_pFPControlStr = nullptr;
unsigned int QORMathDebug::__FPControlValue = 0;
unsigned int QORMathDebug::__FPControlMask = 0;

namespace {

// The followed address of the creation records, read once behind the gate.
uintptr_t FollowedAddress() {
  // Computed once per process: a later change of the variable or of the gate is not seen. Zero
  // means that recording is off, and _RecordCreation and _RecordDeletion then return at once.
  static const uintptr_t f = [] {
    if (!QORZULDebugAvailable()) return uintptr_t{0};
    // "0x1F40" and "1F40" both give 8000. Text that does not start with a hexadecimal number gives
    // 0, which also leaves the records off.
    const char* v = QORMathDebug::stringGetEnv("QORCX_NEW_DELETE");
    if (!v) return uintptr_t{0};
    // Hexadecimal, with or without "0x"; what follows the number is ignored.
    return static_cast<uintptr_t>(std::strtoull(v, nullptr, 16));
  }();
  return f;
}

// Creations seen at the followed address, over all threads; an allocator can hand out the same
// address many times, and _RecordDump prints the total.
std::atomic<int32_t>& FollowedUses() {
  static std::atomic<int32_t> uses{0};
  return uses;
}

}  // namespace

// Calls the member directly: RecordDump would go through InitDebugOnly and _Debug rather than this
// object.
QORMathDebug::~QORMathDebug() { _RecordDump(); }

void QORMathDebug::InitDebugOnly() {
  static std::once_flag once;
  // One attempt per process. Each early return ends it for good, so a condition that becomes true
  // later does not load the object. An exception that leaves the lambda would instead make the
  // next call try again.
  std::call_once(once, [] {
    QORPEVMeasure::GetSingleton(false);
    // The mere presence of this variable replaces the development stage, whatever its text.
    if (!QORZUL_LightSession::Get()._DevelopmentStage && !QORGetEnv("QORUnofficialAndNonOptimized")) return;
    if (!QORZULControlInternalVQ_GVQTST()) return;
    const char* no = QORGetEnv("QORMathDebug");
    // Only the exact text "NO" blocks loading; "no" or an empty value does not.
    if (no && std::strcmp(no, "NO") == 0) return;
    if (auto init = reinterpret_cast<void (*)()>(QORZULDynamic::Load(QORZULDynamic::DebugMath))) {
      ZULTkCompatCtx ctx;
      // A caught error is flushed here, so the once flag counts as done and the caller of a
      // forwarder sees no exception from the load.
      try {
        init();
      } catch (QORError::ThrowSmartPtr& caught) {
        Flush(QORXHContextCxx::CatchBlockProlog(&ctx, 0, caught));
      }
    }
  });
}

short QORMathDebug::IsAvailable() {
  InitDebugOnly();
  return _Debug != nullptr;
}

// Declares the pointer in the forwarder's own scope after the loading attempt. It may be null, so
// each user must test it and choose an answer for that case.
#define QOR_DEBUG_OBJECT(o) \
  InitDebugOnly();          \
  QORMathDebug* o = _Debug

QORTrace* QORMathDebug::Trace(const char* a, const char* b, short c, const char* d, int e) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoTrace(a, b, c, d, e) : nullptr;
}
int QORMathDebug::TraceIsActive(const char* name) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoTraceIsActive(name) : 0;
}
QORMathStreamDump* QORMathDebug::CreateQORMathStreamDump(QORMathStreamImpl* stream) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoCreateQORMathStreamDump(stream) : nullptr;
}
void QORMathDebug::QORPEVMEM_PrintStats(QORZULOutput& output) {
  QOR_DEBUG_OBJECT(o);
  if (o) o->DoQORPEVMEM_PrintStats(output);
}
// Also the body of QORPEVMEM::GetStats: the outputs are zero unless the
// installed object fills them.
void QORMathDebug::QORPEVMEM_GetStats(unsigned int& count, QORPEVMEMStats*& stats, size_t& a, size_t& b,
                                      double& ratio) {
  count = 0;
  stats = nullptr;
  a = b = 0;
  ratio = 0.0;
  QOR_DEBUG_OBJECT(o);
  if (o) o->DoQORPEVMEM_GetStats(count, stats, a, b, ratio);
}
int QORMathDebug::musteChangeExit(int code) {
  QOR_DEBUG_OBJECT(o);
  // Without an installed object the exit code passes through unchanged.
  return o ? o->DomusteChangeExit(code) : code;
}
void QORMathDebug::Help_QORCX_MEMORY(std::ostream& stream) {
  QOR_DEBUG_OBJECT(o);
  if (o) o->DoHelp_QORCX_MEMORY(stream);
}
int QORMathDebug::ZULVersionDebugNumber() {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoZULVersionDebugNumber() : 0;
}
const ZULVersionDebug* QORMathDebug::ZULVersionDebugAccess(int index) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoZULVersionDebugAccess(index) : nullptr;
}
short QORMathDebug::ZUL_Versionning(const char* name) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoZUL_Versionning(name) : 0;
}
short QORMathDebug::Set_ZUL_Versionning(const char* name, short value) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoSet_ZUL_Versionning(name, value) : 0;
}
short QORMathDebug::Activate_ZUL_Versionning(const char* name) { return Set_ZUL_Versionning(name, 1); }
// Inactivation is not a reset: it stores 32767, the largest short, through the same setter that
// activation uses with 1.
short QORMathDebug::Inactivate_ZUL_Versionning(const char* name) { return Set_ZUL_Versionning(name, 32767); }
short QORMathDebug::RestoreDefault_ZUL_Versionning(const char* name) { return Reset_ZUL_Versionning(name); }
short QORMathDebug::Reset_ZUL_Versionning(const char* name) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoReset_ZUL_Versionning(name) : 0;
}
void QORMathDebug::Reset_All_ZUL_Versionning() {
  QOR_DEBUG_OBJECT(o);
  if (o) o->DoReset_All_ZUL_Versionning();
}
void QORMathDebug::DumpFloatingPointControl(std::ostream& stream) {
  QOR_DEBUG_OBJECT(o);
  if (o) o->DoDumpFloatingPointControl(stream);
}
unsigned int QORMathDebug::SetFloatingPointControl() {
  QOR_DEBUG_OBJECT(o);
  return o ? o->DoSetFloatingPointControl() : 0;
}
void QORMathDebug::GetPerformanceData_IO(unsigned int& a, unsigned int& b, unsigned int& c, unsigned int& d,
                                         unsigned int& e, unsigned int& f) {
  QOR_DEBUG_OBJECT(o);
  if (o) o->DoGetPerformanceData_IO(a, b, c, d, e, f);
}

// Creation records.
int QORMathDebug::RecordCreation(void* object) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->_RecordCreation(object) : 0;
}
int QORMathDebug::RecordDeletion(void* object) {
  QOR_DEBUG_OBJECT(o);
  return o ? o->_RecordDeletion(object) : 0;
}
int QORMathDebug::RecordDump() {
  QOR_DEBUG_OBJECT(o);
  return o ? o->_RecordDump() : 0;
}

// Returns the object's position in _Records, counted from 1, or 0 when nothing is recorded. The
// followed address is tested first, so qorcxfollow is reached before the table changes.
int QORMathDebug::_RecordCreation(void* object) {
  const uintptr_t f = FollowedAddress();
  if (f == 0 || !object) return 0;
  if (reinterpret_cast<uintptr_t>(object) == f) {
    FollowedUses().fetch_add(1);
    qorcxfollow();
  }
  // The message does not stop the recording: the object gets a further position and the earlier
  // entry stays.
  if (_Records.Locate(object) != 0) {
    std::cout << "Error: Object " << object
              << " is allocated again but previous object was not correctly destructed." << std::endl;
    QORZULnull();
  }
  // Reuses a position that _RecordDeletion emptied before growing the table: with A, null, C
  // recorded, D goes to position 2 and 2 is returned.
  const int empty = _Records.Locate(nullptr);
  if (empty != 0) {
    _Records[empty] = object;
    return empty;
  }
  _Records.Append(object);
  return _Records.Size();
}

int QORMathDebug::_RecordDeletion(void* object) {
  const uintptr_t f = FollowedAddress();
  if (f == 0 || !object) return 0;
  if (reinterpret_cast<uintptr_t>(object) == f) qorcxfollow();
  const int pos = _Records.Locate(object);
  if (pos != 0) {
    // Nulled rather than removed, so that the other objects keep the positions already returned
    // for them.
    _Records[pos] = nullptr;
    return pos;
  }
  std::cout << "Error: Object " << object << " is deleted twice." << std::endl;
  return 0;
}

int QORMathDebug::_RecordDump() {
  // Compacting moves entries: A, null, C becomes A, C, and C goes from position 3 to 2. Positions
  // returned earlier no longer hold after a dump.
  _Records.RemoveNulls();
  const int n = _Records.Size();
  if (n == 0) return 0;
  const std::string line(83, '#');
  std::cout << std::endl << line << std::endl;
  std::cout << n << " objects were allocated without being correctly deleted:" << std::endl;
  for (int i = 1; i <= n; ++i) std::cout << _Records[i] << " ";
  // The variable takes the digits after "0x": the stream's own "0x" would double it.
  std::cout << std::endl
            << "set QORCX_NEW_DELETE=0x" << std::hex << reinterpret_cast<uintptr_t>(_Records[1]) << std::dec
            << " and add a breakpoint in qorcxfollow." << std::endl;
  const uintptr_t f = FollowedAddress();
  // The use count is printed only when the followed address was created at least once in this run.
  if (f != 0 && FollowedUses().load() != 0)
    std::cout << "0x" << std::hex << f << std::dec << " was used " << FollowedUses().load() << " times."
              << std::endl;
  std::cout << line << std::endl;
  return n;
}

// Floating-point control: the precision and rounding fields of the control
// word in the encoding of the runtime's _controlfp.
void QORMathDebug::_DecodeFloatingPointControlEnv(const char* text, unsigned int& value, unsigned int& mask) {
  // Cleared first, so null or unrecognised text leaves a mask of 0, which selects no field.
  // "Precision=53 Rounding=Up" gives value 0x10200 and mask 0x30300.
  value = 0;
  mask = 0;
  if (!text) return;
  // Finds the key, then the next '=' anywhere after it, and skips spaces and signs. Fewer than two
  // remaining characters count as no value. In "Precision Rounding=Up" the first key therefore
  // reads "Up", which matches no precision and is ignored.
  auto field = [text](const char* key) -> const char* {
    const char* k = std::strstr(text, key);
    if (!k) return nullptr;
    const char* eq = std::strchr(k, '=');
    if (!eq) return nullptr;
    while (*eq == ' ' || *eq == '+' || *eq == '-' || *eq == '=') ++eq;
    return std::strlen(eq) >= 2 ? eq : nullptr;
  };
  // Compares prefixes only, because the value runs on to the end of the whole text and not to the
  // end of its field.
  auto starts = [](const char* s, const char* with) { return std::strncmp(s, with, std::strlen(with)) == 0; };
  if (const char* p = field("Precision")) {
    // -1 marks an unknown value, since 0 is a real choice: "64" must set the mask while adding
    // nothing to the value.
    int v = -1;
    if (starts(p, "24")) v = 0x20000;
    else if (starts(p, "53")) v = 0x10000;
    else if (starts(p, "64")) v = 0;
    if (v >= 0) {
      mask |= 0x30000;
      value |= static_cast<unsigned int>(v);
    }
  }
  if (const char* r = field("Rounding")) {
    int v = -1;
    if (starts(r, "Near")) v = 0;
    else if (starts(r, "Up")) v = 0x200;
    else if (starts(r, "Down")) v = 0x100;
    else if (starts(r, "Chop")) v = 0x300;
    if (v >= 0) {
      mask |= 0x300;
      value |= static_cast<unsigned int>(v);
    }
  }
}

void QORMathDebug::_DecodeFloatingPointControlEnv() {
  _pFPControlStr = QORGetEnv("QORZULFPControl");
  _DecodeFloatingPointControlEnv(_pFPControlStr, __FPControlValue, __FPControlMask);
}

// Decodes again on each call while the gate is open, unlike _FPControlMask, which decodes once.
// With the gate closed it returns 0 and leaves the stored value and mask as they were.
unsigned int QORMathDebug::DecodeFloatingPointControlEnv() {
  if (!QORZULDebugAvailable()) return 0;
  _DecodeFloatingPointControlEnv();
  return __FPControlMask;
}

unsigned int QORMathDebug::_FPControlMask() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QORZULDebugAvailable()) _DecodeFloatingPointControlEnv();
  });
  return __FPControlMask;
}

unsigned int QORMathDebug::_FPControlValue() {
  // Called for its effect: it runs the single decoding, without which the value could still be its
  // initial 0.
  _FPControlMask();
  return __FPControlValue;
}
