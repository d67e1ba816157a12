// What the history service asks of the measurement and the test support.
// HistoryFileName and InstallStreamHook are least bodies until the
// measurement's option words, history file name and stream hook are on hand:
// no file, no hook.
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "kernel/objects/QORDUFHistoryFile.h"

namespace qor::kernel {

bool HistoryFileName(QORUnicodeString&) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->IsInactive()) return false;
  return false;
}

void InstallStreamHook() {}

// Asks only an object that exists already: the query must not load the
// test support.
bool TestSupportJournals() { return QORMathJQT::IsAlreadyAvailable() && QORMathJQT::IsJournalingActivated(8) == 1; }

}  // namespace qor::kernel
