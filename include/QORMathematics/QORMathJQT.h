// The test-support object: an optional companion installs it (entry
// "QORMathJQTZUL_Init" of the test-support library); the static forwarders
// ask it, or answer a neutral default when none is installed. Also the
// scenario of the running test and the harness exits.
#ifndef QORMathematics_QORMathJQT_h
#define QORMathematics_QORMathJQT_h

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"

class QORPEVMeasure;
class QORPEVMEM;
class QORZULemoryPOOL;
class QORZULNewMetaBloc;
class QORZULOutput;
class QORZULOperator;
class QORUnicodeString;
class QORechSetOfChar;

// Answer to an authorisation question: 1 authorised, 2 authorised with a
// level; anything else counts as not answered.
typedef int32_t QORMathAuthJQTStatus;

class QOR_API QORMathJQT {
 public:
  // The companion's operations, in slot order. Companions override all of
  // them; the static forwarders below carry the same names without "Do".
  virtual ~QORMathJQT() {}
  virtual unsigned char DoHardTreatment(const char* name, unsigned char dflt, size_t* limit, unsigned char a,
                                        unsigned char b) = 0;
  virtual QORMathAuthJQTStatus DoJQTIsAuthorized(const char* name, double& level, unsigned char a,
                                                 unsigned char b) = 0;
  virtual unsigned char DoFrameworkWithHardTreatment(const char* name, std::ifstream* stream, unsigned char c) = 0;
  virtual void Dolognew(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls) = 0;
  virtual void Dologdel(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls) = 0;
  virtual std::ostream& DoDumpMemory(std::ostream& stream, unsigned int level) = 0;
  virtual std::ostream* DoMayBeHelpFull() = 0;
  virtual void DoSetStatusMode(short mode) = 0;
  virtual std::ostream* DoHelpFullConvert(QORZULOutput& output) = 0;
  virtual const char* DoGet_QORCX_MEMORY_Log() = 0;
  virtual void DoFlushZULtkJournaling() = 0;
  virtual void DoFlush_qorzulmultirun() = 0;
  virtual void DoPop_qorzulmultirun(const QORUnicodeString& name, QORZULOperator* op, int value) = 0;
  virtual unsigned char DoIsJournalingActivated(int kind) = 0;
  virtual short DoGet_ZULVersionNumber(const char* name) = 0;
  virtual char* DoGet_ZULVersionString(short number) = 0;

  // The installed object, null until a companion installs one.
  static QORMathJQT* _Debug;
  static short _ForceDebug;

  static short IsAvailable();
  static short IsAlreadyAvailable();
  static short IsForceDebug();

  // Forwarders.
  static unsigned char HardTreatment(const char* name, unsigned char dflt, size_t* limit, unsigned char a,
                                     unsigned char b);
  static QORMathAuthJQTStatus JQTIsAuthorized(const char* name, double& level, unsigned char a, unsigned char b);
  static unsigned char FrameworkWithHardTreatment(const char* name, std::ifstream* stream, unsigned char c);
  static void lognew(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls);
  static void logdel(QORZULemoryPOOL* pool, double* cell, QORZULNewMetaBloc* cls);
  static std::ostream& DumpMemory(std::ostream& stream, unsigned int level);
  // The harness stream, null when no test-support object answers one.
  static std::ostream* MayBeHelpFull();
  static void SetStatusMode(short mode);
  static std::ostream* HelpFullConvert(QORZULOutput& output);
  static const char* Get_QORCX_MEMORY_Log();
  static void FlushZULtkJournaling();
  static void Flush_qorzulmultirun();
  static void Pop_qorzulmultirun(const QORUnicodeString& name, QORZULOperator* op, int value);
  static unsigned char IsJournalingActivated(int kind);
  static short Get_ZULVersionNumber(const char* name);
  static char* Get_ZULVersionString(short number);

  // Scenario of the running test.
  static void SetCurrentScenario(const char* name);
  static unsigned char SetScenario(const QORUnicodeString& name);
  static unsigned char GetScenario(QORUnicodeString& out);
  // The name (at most 255 bytes) in the calling thread's buffer; null and
  // *len 0 when no scenario is valid.
  static const char* GetCurrentScenario(size_t* len);
  static int GetCurrentScenarioNumber();
  // The current scenario name when one is valid, else null.
  static const char* GetValidScenarioName();

  // Harness exit: ends the test run with the code under the test driver.
  static void ExitForJQT(int code);
  // Lost objects allowed for this test, -1 when none is known.
  static int nbmaxAutorised();
  // The pool memory report appended to the buffer. flags: 0x10 the csv
  // form, else the text form; 0x1 the summary, 0x2 the class table, 0x4 the
  // lost objects. Only with the memory session's statistics flag.
  static void DumpGMCXMemory(QORechSetOfChar& buffer, unsigned int flags);

 protected:
  QORMathJQT() = default;
  QORMathJQT(const QORMathJQT&) = default;
  QORMathJQT& operator=(const QORMathJQT&) = default;

  // End of the process with the code chosen by the end of process.
  static void FinalExit(int code);
  // The leak watchdog of the end of process; may change the code.
  static void SortieFinale(int& code);
  static void DumpProvider(QORechSetOfChar& buffer, unsigned char letter);
  // Opens the main report once per process for the watchdog's leak lines.
  static void OpenReportOnce(int& file);
  friend class QORPEVMeasure;

 private:
  static QORMathJQT* GetMathJQT();
};

// The same answers under the names other libraries call.
class QOR_API QORZULIsAuthorized {
 public:
  static unsigned char HardTreatment(const char* name, unsigned char dflt, size_t* limit, unsigned char a,
                                     unsigned char b);
  static unsigned char FrameworkWithHardTreatment(const char* name, std::ifstream* stream, unsigned char c);
};

#endif
