// Least bodies until the measurement lands: no measurement object, and an end
// of process that runs the exit callbacks and the final exit. The memory
// garbage, the report flush, the recycle bin and the leak watchdog are added
// between them by the measurement and memory-services work.
#include "QORMathematics/QORPEVMeasure.h"

#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "kernel/memory/QORZULExitCallbacks.h"

QORPEVMeasure* QORPEVMeasure::GetSingleton(bool) { return nullptr; }
bool QORPEVMeasure::IsInactive() const { return true; }
void QORPEVMeasure::Reset_QORPEVMeasure_Computed() {}
void QORPEVMeasure::LogQORZULError(QORError*) {}

void QORPEVMeasure::EndOfProcess() {
  qor::kernel::RunBeforeExitCallbacks();
  qor::kernel::ExitCodeChoice choice;
  qor::kernel::RunAtExitCallbacks(choice);
  int code = choice.Final();
  if (code == 0) return;
  if (QORZUL_LightSession::Get()._ExitCode != 0) return;
  QORMathJQT::FinalExit(code);
}
