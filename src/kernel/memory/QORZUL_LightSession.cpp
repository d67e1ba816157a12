/*
 * Holds the light session object and the two lists of functions run around program exit, and
 * settles which exit code their results give. Registering appends to a fixed array in the session,
 * and the run functions walk it in order of registration. Results of the at-exit functions go
 * through ExitCodeChoice, unless QORPEVMEM_END has already stored a code of the program's own.
 */
#include "QORMathematics/QORZUL_LightSession.h"

#include <cstdio>

#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULExitCallbacks.h"
#include "platform/hostsys/QORGetEnv.h"

// Constant-initialised, so initialisers in other source files can register callbacks before any
// dynamic initialisation happens here.
constinit QORZUL_LightSession QORZUL_LightSession::_QORZUL_LightSession{};

namespace qor::kernel {

void BuildLightSession() {
  // Everything else is already zero; a callback registered by an initialiser
  // that ran earlier is kept.
  QORZUL_LightSession::Get()._DevelopmentStage = QORDevelopmentStage(0) ? 1 : 0;
}

namespace {

// A view into the session: `count` points at the live counter, so a copy of the struct still
// updates it.
struct ExitList {
  const char* name;
  QORPEVMEM_ExitFunction* slots;
  int32_t* count;
};

ExitList AtExitList() {
  auto& s = QORZUL_LightSession::Get();
  return {"QORPEVMEM_AtExit", s._AtExit, &s._NbAtExit};
}
ExitList BeforeExitList() {
  auto& s = QORZUL_LightSession::Get();
  return {"QORPEVMEM_BeforeExit", s._BeforeExit, &s._NbBeforeExit};
}

// Warns while the last five places are being filled, though the function is still stored; once the
// array is full, the function is dropped with a message.
void Register(const ExitList& list, QORPEVMEM_ExitFunction f) {
  constexpr int32_t max = QORZUL_LightSession::MaxExitFunctions;
  if (*list.count < max) {
    list.slots[*list.count] = f;
    int32_t n = ++*list.count;
    if (n > max - 5) {
      std::printf("MAX_Exit_Array approach; nb functions = %d Max = %d %s\n", n, max, list.name);
      std::fflush(stdout);
      qor::kernel::Upward().error();
    }
    return;
  }
  std::printf("MAX_Exit_Array exceeded; function will be ignored; %s\n", list.name);
  std::fflush(stdout);
  qor::kernel::Upward().error();
}

// Clears every entry equal to f but neither moves the others nor lowers the count. Indexes
// therefore stay valid if a callback removes one during a run, and a cleared place is not reused.
void Remove(const ExitList& list, QORPEVMEM_ExitFunction f) {
  for (int32_t i = 0; i < *list.count; ++i)
    if (list.slots[i] == f) list.slots[i] = nullptr;
}

}  // namespace

void RunBeforeExitCallbacks() {
  auto& s = QORZUL_LightSession::Get();
  // The count is read again after every call: a callback may register more.
  for (int32_t i = 0; i < s._NbBeforeExit && i < QORZUL_LightSession::MaxExitFunctions; ++i)
    if (QORPEVMEM_ExitFunction f = s._BeforeExit[i]) f();
}

// Every callback runs, even after one has returned a non-zero code.
void RunAtExitCallbacks(ExitCodeChoice& choice) {
  auto& s = QORZUL_LightSession::Get();
  for (int32_t i = 0; i < s._NbAtExit && i < QORZUL_LightSession::MaxExitFunctions; ++i) {
    QORPEVMEM_ExitFunction f = s._AtExit[i];
    if (!f) continue;
    int code = f();
    // A test program that gave its own exit code keeps it.
    if (code != 0 && s._ExitCode == 0) choice.Add(code);
  }
}

// Sorts a code into one of three ranks. Among ordinary codes the last one wins, except that 84 is
// kept once seen; 87 replaces 89 in either order.
void ExitCodeChoice::Add(int code) {
  switch (code) {
    case 0:
      return;
    case 88:
      _Code88 = 88;
      return;
    case 87:
      _Code87or89 = 87;
      return;
    case 89:
      if (_Code87or89 == 0) _Code87or89 = 89;
      return;
    default:
      if (_Chosen != 84) _Chosen = code;
  }
}

// Ordinary codes come before 88, and 88 before 87 or 89: 89, 88, 87 gives 88, and a 3 added
// anywhere gives 3.
int ExitCodeChoice::Final() const {
  if (_Chosen) return _Chosen;
  if (_Code88) return _Code88;
  return _Code87or89;
}

}  // namespace qor::kernel

void QORPEVMEM_BEGIN() {
  QORZUL_LightSession::Get()._InsideMain = 1;
  qor::kernel::Upward().measureRestart();
}

int QORPEVMEM_END(int code) {
  // The test-support object's end notification is its status-mode slot, given
  // the program's code.
  if (QORZULemoryPOOL_Session::GetGlobalSession()._Flags & QORZULemoryPOOL_Session::Flag_EndNotice)
    qor::kernel::Upward().statusMode(static_cast<short>(code));
  // A code outside 1 to 255 leaves _ExitCode as it was; while that is 0, the at-exit callbacks can
  // still decide. The caller gets its code back unchanged.
  if (code >= 1 && code <= 255) QORZUL_LightSession::Get()._ExitCode = static_cast<uint16_t>(code);
  return code;
}

void QORPEVMEM_AtExit(QORPEVMEM_ExitFunction f) { qor::kernel::Register(qor::kernel::AtExitList(), f); }
void QORPEVMEM_BeforeExit(QORPEVMEM_ExitFunction f) { qor::kernel::Register(qor::kernel::BeforeExitList(), f); }
void QORPEVMEM_AtExit_Remove(QORPEVMEM_ExitFunction f) { qor::kernel::Remove(qor::kernel::AtExitList(), f); }
void QORPEVMEM_BeforeExit_Remove(QORPEVMEM_ExitFunction f) {
  qor::kernel::Remove(qor::kernel::BeforeExitList(), f);
}
