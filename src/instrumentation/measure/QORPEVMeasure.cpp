// The end of process of the library, and the flush that releases the
// measurement object.
#include "QORMathematics/QORPEVMeasure.h"

#include <string>

#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "instrumentation/measure/QORPEVMeasureAccess.h"
#include "instrumentation/measure/QORPEVMeasureLoad.h"
#include "kernel/memory/QORZULExitCallbacks.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/reports/QORPEVReportFiles.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysReportFile.h"

using namespace QORPEVOption;

namespace qor::measure {

// Carries the measurement object from load to the end of the process. The load step starts the
// session timer and touches the predefined nodes. The flushes reach the object through
// GetSingleton(false) and do nothing when there is none. EndOfProcess runs the whole closing
// order: exit callbacks, memory garbage, flush and release, node records, recycle bin, final
// report, exit code.
void LoadStep() {
  // Started at load: its first sample also takes the activation decision.
  QORPEVMeasureClearance::_SessionTimer();
  QORPEVMeasureNode::GetBegin();
}

// The object outlives the flush only when the end of process did not run.
void DestroyObject() { QORPEVMeasureAccess::Reset(); }

}  // namespace qor::measure

// Writes the reports but keeps the object, so measuring can go on; returns 1 only when a flush was
// made.
unsigned char QORPEVMeasure::FlushCurrentReporting() {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m || m->IsInactive()) return 0;
  m->QORPEVMeasureGlobal::FlushReporting();
  return 1;
}

void QORPEVMeasure::_FlushReporting() {
  QORPEVMeasureGlobal::FlushReporting();
  if (_W2 & W2_GMPoolReport) UnsafeExit();
}

void QORPEVMeasure::FlushReporting() {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m) return;
  m->QORPEVMeasureGlobal::FlushReporting();
  delete m->_TypeTable;
  m->_TypeTable = nullptr;
  // UnsafeExit fetches the singleton again, so it has to run before ResetMonitored.
  if (m->_W2 & W2_GMPoolReport) UnsafeExit();
  ResetMonitored();
}

// The memory dump goes beside the post-mortem csv: "run.QORPEVMeasure.csv" gives
// "run.QORCX_MEMORY". A name without that ending part gives no dump.
void QORPEVMeasure::UnsafeExit() {
  const qor::reports::ReportFiles& f = qor::reports::Files();
  QORPEVMeasure* m = GetSingleton(false);
  if (!m || !(m->_W2 & W2_GMPoolReport) || !f._WithPostMotermFileName) return;
  std::string name = f._PostMotermFileName;
  const std::string from = ".QORPEVMeasure.csv";
  const std::string::size_type at = name.rfind(from);
  if (at == std::string::npos) return;
  name.replace(at, from.size(), ".QORCX_MEMORY");
  QORechSetOfChar buffer;
  QORMathJQT::DumpGMCXMemory(buffer, 15);
  int file = 0;
  if (qor::hostsys::OpenReportFile(name.c_str(), "w+", &file) != S_OK || file <= 0) return;
  buffer.Write(file);
  QORFClose(file);
}

void QORPEVMeasure::EndOfProcess() {
  qor::kernel::RunBeforeExitCallbacks();
  qor::kernel::ExitCodeChoice choice;
  qor::kernel::RunAtExitCallbacks(choice);
  QORZULManageMemory::MemoryGarbage(QORZULEventGarbage_EndOfProcess);
  // The flush comes before the nodes are cleared, since a cleared node has no operation and
  // Gathering refuses it.
  FlushReporting();
  // The predefined nodes outlive the run; their name records go now.
  QORPEVMeasureNode::GetBegin().Clear();
  QORPEVMeasureNode::GetEnd().Clear();
  QORPEVMeasureNode::StartFactoryG8().Clear();
  QORPEVMeasureNode::NoMoreFactoryG8().Clear();
  QORPEVMEM::EmptyRecycleBin();
  if (!(QORZULemoryPOOL_Session::GetGlobalSession()._Flags & QORZULemoryPOOL_Session::Flag_MemoryChecker))
    QORMathJQT::SortieFinale(choice.ChosenForWatchdog());
  // The choice object given to the at-exit callbacks is read here. Code 0 returns to the caller,
  // and a session exit code already set also keeps FinalExit from running.
  int code = choice.Final();
  if (code == 0) return;
  if (QORZUL_LightSession::Get()._ExitCode != 0) return;
  QORMathJQT::FinalExit(code);
}
