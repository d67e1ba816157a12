// Least bodies of what the history service asks of the measurement and the
// test support, until their option words, history file name, stream hook
// and journaling query are on hand: no file, no hook, no journaling.
#include "QORMathematics/QORPEVMeasure.h"
#include "kernel/objects/QORDUFHistoryFile.h"

namespace qor::kernel {

bool HistoryFileName(QORUnicodeString&) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m || m->IsInactive()) return false;
  return false;
}

void InstallStreamHook() {}

bool TestSupportJournals() { return false; }

}  // namespace qor::kernel
