// Least bodies until the measurement lands: no measurement object, and an end
// of process that runs the exit callbacks, the leak watchdog and the final
// exit. The memory garbage, the report flush and the recycle bin are added
// between them by the measurement and memory-services work.
#include "QORMathematics/QORPEVMeasure.h"

#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/memory/QORZULExitCallbacks.h"

QORPEVMeasure* QORPEVMeasure::GetSingleton(bool) { return nullptr; }
bool QORPEVMeasure::IsInactive() const { return true; }
void QORPEVMeasure::Reset_QORPEVMeasure_Computed() {}
void QORPEVMeasure::LogQORZULError(QORError*) {}
unsigned char QORPEVMeasure::OpenMainCSV(unsigned char& isNew, int& fileNumber) {
  isNew = 0;
  fileNumber = 0;
  return 0;
}
uint32_t QORPEVMeasure::GetW2() const { return 0; }
QORZULItfNameByType* QORPEVMeasure::GetTypeTable() const { return nullptr; }

void QORPEVMeasure::EndOfProcess() {
  qor::kernel::RunBeforeExitCallbacks();
  qor::kernel::ExitCodeChoice choice;
  qor::kernel::RunAtExitCallbacks(choice);
  if (!(QORZULemoryPOOL_Session::GetGlobalSession()._Flags & QORZULemoryPOOL_Session::Flag_MemoryChecker))
    QORMathJQT::SortieFinale(choice.ChosenForWatchdog());
  int code = choice.Final();
  if (code == 0) return;
  if (QORZUL_LightSession::Get()._ExitCode != 0) return;
  QORMathJQT::FinalExit(code);
}
