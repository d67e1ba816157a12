// The test-support object of the product's test harness and its exits.
#ifndef QORMathematics_QORMathJQT_h
#define QORMathematics_QORMathJQT_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"

class QORPEVMeasure;
class QORZULOutput;

class QOR_API QORMathJQT {
 public:
  // Harness exit: ends the process with the code under the test harness.
  static void ExitForJQT(int code);
  // The harness stream, null when no test-support object answers one.
  static std::ostream* MayBeHelpFull();
  // The harness stream for an output object, null without a test-support object.
  static std::ostream* HelpFullConvert(QORZULOutput& output);
  // The current scenario name when one is valid, else null.
  static const char* GetValidScenarioName();

 protected:
  // End of the process with the code chosen by the end of process.
  static void FinalExit(int code);
  friend class QORPEVMeasure;
};

#endif
