// Least bodies until the harness exits land. FinalExit already ends a test
// program under the driver, in the internal environment, with the code the
// end of process chose.
#include "QORMathematics/QORMathJQT.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"

void QORMathJQT::ExitForJQT(int) {}
std::ostream* QORMathJQT::MayBeHelpFull() { return nullptr; }
std::ostream* QORMathJQT::HelpFullConvert(QORZULOutput&) { return nullptr; }
const char* QORMathJQT::GetValidScenarioName() { return nullptr; }

void QORMathJQT::FinalExit(int code) {
  const QORZUL_LightSession& light = QORZUL_LightSession::Get();
  const bool mode3 =
      (QORZULemoryPOOL_Session::GetGlobalSession()._Flags & QORZULemoryPOOL_Session::Flag_Mode) == 3;
  if (code == 0 || !light._InsideMain || !QORZULControlInternalVQ_GVQTST() ||
      !(QORZULControlUnderJQT() || mode3) || light._ExitCode != 0)
    return;
  std::printf("<* QORMathJQTZUL::_FinalExit %d\n", code);
  if (code == 84 || code == 66)
    std::printf("<* QORMathJQTZUL::_FinalExit (specific exit restricted to Windows OS due to unstable exit) %d\n",
                code);
  std::fflush(stdout);
  if (!QORZULControlUnderJQT()) return;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Inside the unload: exit() must not run again.
  ::_exit(code);
}
