// What the history service asks of the measurement and the test support.
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "kernel/objects/QORDUFHistoryFile.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

using namespace QORPEVOption;

namespace qor::kernel {

// The product's stream-hook library, lib<name>.so beside this library.
constexpr const char* kStreamHookLibrary = "QORMathStreamHook";

bool HistoryFileName(QORUnicodeString& name) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->IsInactive()) return false;
  if (!(m->_W1 & W1_HistoryFollow) || (m->_W1 & W1_NoHistoryFile)) return false;
  return QORPEVMeasure::HasStatFile(name) != 0;
}

void InstallStreamHook() {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || !(m->_W2 & W2_Hook)) return;
  QORFunctionHandle* h = QORGetFunctionAddress(kStreamHookLibrary, "qorzul_stream_hook", nullptr, -1, 1, 0);
  m->_StreamHook[0] = h ? h->address : nullptr;
  m->_StreamHook[1] = nullptr;
  if (!m->_StreamHook[0]) m->_W2 &= ~W2_Hook;
}

// Asks only an object that exists already: the query must not load the
// test support.
bool TestSupportJournals() { return QORMathJQT::IsAlreadyAvailable() && QORMathJQT::IsJournalingActivated(8) == 1; }

}  // namespace qor::kernel
