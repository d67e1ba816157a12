// The free functions of the throw path.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string_view>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORStackTrace.h"
#include "kernel/errors/QORZULErrorRecord.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {
constexpr const char* kNullPointerId = "MathIntNullPointer_ERR_100";
constexpr const char* kMathCatalog = "QORMathematics";
}  // namespace

// Contract checks start switched off.
unsigned char QORZULContractChecksOn = 0;

// Returns the error to throw but does not throw it: the given one unchanged, or a new null pointer
// error when given null. The caller must still call Throw on the result.
QORError* QORZULThrowFunction(QORError* error, const char* file, int line) {
  if (file) {
    if (std::ostream* os = qor::kernel::Upward().harnessStream())
      *os << "<** Throw is done in  [ line " << line << "]  in " << '"' << file << '"' << std::endl;
  }
  if (error) return error;
  // Out of memory while the substitute is made raises the out-of-memory
  // error from its allocation. When no slot was left for that one either, a
  // second substitute would fail the same way, over and over: the kept
  // out-of-memory error goes instead.
  static thread_local bool substituting = false;
  if (substituting) {
    if (QORError* kept = QORZULReserveNoMoreMemoryError()) return kept;
    QORSysLogAbend("No memory left to raise an error.");
    std::abort();
  }
  substituting = true;
  // Resets the flag also when the allocation throws; otherwise every later null error on this
  // thread would get the kept out-of-memory error.
  struct Done {
    ~Done() { substituting = false; }
  } done;
  return new QORMathIntError(kNullPointerId, kMathCatalog);
}

void QORZULnull() { QORZULnull(nullptr, 0); }

void QORZULnull(const char* file, int line) {
  qor::kernel::Upward().nullPointer();
  QORError* e = new QORMathIntError(kNullPointerId, kMathCatalog);
  // The error is never null here, so QORZULThrowFunction only writes its trace line and hands it
  // back.
  QORZULThrowFunction(e, file, line)->Throw(R"(Mathematics\QORZULKernel.m\src\QORZULThrow)", 509);
}

// KernelOnBeforeThrow raises the thrown counter before calling this, so the number printed after #
// already includes this throw. The hook is told even when the error or the stream is null.
void QORZULDumpThrow(const char*, int, std::ostream* stream, QORError* error) {
  qor::kernel::Upward().thrown();
  if (!error) return;
  uint32_t id = error->GetId();
  const char* level1 = qor::kernel::Upward().level1Operator();
  if (!stream) return;
  // Held to the end, so that dumps from two threads do not mix their output.
  std::lock_guard<std::recursive_mutex> lock(qor::errors::ErrorLock());
  std::ostream& os = *stream;
  os << "<**" << '"' << "qorzulthrow" << '"' << "** " << "#" << QORGeoAbendInfo::_ZULError.thrown.load() << ' ';
  int32_t number = 0, root = 0;
  // An error made third while the first is still recorded prints as err3<--err1. Nothing is
  // printed when the calling thread's record does not hold it.
  if (qor::errors::FindInRecord(error, &number, &root)) os << "err" << number << "<--err" << root << ' ';
  os << " Id=" << id << ' ' << std::flush;
  // Takes the first text that is not empty: request, then message, then the bare message id.
  std::string text = error->GetNLSRequest();
  if (text.empty()) text = error->GetNLSMessage();
  if (text.empty() && error->GetMsgId()) text = error->GetMsgId();
  if (!text.empty()) os << '"' << text << '"' << std::flush;
  if (const char* scenario = qor::kernel::Upward().scenarioName(); scenario && *scenario)
    os << " during " << '"' << scenario << '"';
  if (level1) os << "(Level1 operator: " << level1 << ")";
  os << std::endl;
  qor::kernel::Upward().logError(error);
  if (qor::errors::ThrowLogsAbend()) {
    os << "<** WARNING qorzulthrow=QORSysLogAbend is active " << std::endl;
    QORStackTrace trace;
    trace.GetTrace();
    trace.Print(stdout, 0, 0);
    QORSysLogAbend("qorzulthrow=QORSysLogAbend");
  }
}

// The two Add kinds raise their counter and return the new value; the others only read. The nested
// count belongs to the calling thread's record, the rest to the whole process. An unknown kind
// gives the thrown count.
int QORZULThrowCount(QORZULThrowCount_Type kind) {
  switch (kind) {
    case QORZULThrowCount_Created:
      return QORGeoAbendInfo::_ZULError.created.load();
    case QORZULThrowCount_Released:
      return QORGeoAbendInfo::_ZULError.released.load();
    case QORZULThrowCount_Nested:
      return static_cast<int>(qor::errors::NestedCount());
    case QORZULThrowCount_Secured:
      return qor::errors::CatchCount(true, false);
    case QORZULThrowCount_AddSecured:
      return qor::errors::CatchCount(true, true);
    case QORZULThrowCount_Unsecured:
      return qor::errors::CatchCount(false, false);
    case QORZULThrowCount_AddUnsecured:
      return qor::errors::CatchCount(false, true);
    default:
      return QORGeoAbendInfo::_ZULError.thrown.load();
  }
}

QORError* QORZULIndexOutOfRangeError(int index, int low, int high) {
  // An allocation failure raises the out-of-memory error from operator new.
  QORMathInError* e = new QORMathInError("MathInIndexOutOfRange_ERR_107", kMathCatalog);
  // 16 bytes hold any 32-bit int: -2147483648 takes 11 characters and a terminator.
  char texts[3][16];
  std::snprintf(texts[0], sizeof texts[0], "%d", index);
  std::snprintf(texts[1], sizeof texts[1], "%d", low);
  std::snprintf(texts[2], sizeof texts[2], "%d", high);
  const char* params[3] = {texts[0], texts[1], texts[2]};
  e->SetNLSDiagnosticParams(3, params);
  return e;
}

QORError* QORZULInterruptCreation() {
  QORError* e = new QORZULInputError("MathInteruptedOperator_ERR_110", kMathCatalog);
  // Counted after construction, so a failed allocation leaves the count alone.
  QORGeoAbendInfo::_ZULInterrupt.created.fetch_add(1);
  return e;
}

unsigned char QORZULIsInterruptError(QORError* error) {
  const char* id = error ? error->GetMsgId() : nullptr;
  if (!id) return 0;
  std::string_view v(id);
  // Both spellings must stay: QORZULInterruptCreation uses the one with a single r, and
  // KernelOnBeforeThrow relies on this test to report interrupts.
  return v == "MathInterruptedOperator_ERR_110" || v == "MathInteruptedOperator_ERR_110";
}

void QORZULAssertForContractChecks(unsigned char condition, const char* expression, const char* file, int line) {
  // With checks off, a false condition is ignored and the caller carries on.
  if (condition || !QORZULContractChecksOn) return;
  // A host error: no creation record, the host's own step before the throw.
  QORInternalError* e = new QORInternalError("ZULContractAssert_2000", "ZULComponent");
  e->SetSourceContext(expression);
  e->SetSourceFileName(file);
  e->SetSourceLineNumber(line);
  char lineText[16];
  std::snprintf(lineText, sizeof lineText, "%d", line);
  // Null texts become empty strings, so all three parameters are valid C strings.
  const char* params[3] = {expression ? expression : "", file ? file : "", lineText};
  e->SetNLSDiagnosticParams(3, params);
  e->Throw(R"(Mathematics\QORZULKernel.m\src\QORZULContractAssert)", 64);
}

void QORZULContractSetChecks(unsigned char on) { QORZULContractChecksOn = on; }

void QORZULExitForJQT(int code, unsigned char throwFlag) {
  // A code outside 1 to 255 does nothing at all: 0 or 256 returns even when throwFlag is 1.
  if (code < 1 || code > 255) return;
  qor::kernel::Upward().harnessExit(code);
  // The harness hook has already run by now; only a flag of exactly 1 also throws.
  if (throwFlag != 1) return;
  // From the class's own allocator, so that its release returns it there.
  QORError* e = new QORMathInError(kNullPointerId, kMathCatalog);
  e->Throw(R"(Mathematics\QORZULKernel.m\src\QORZULExitForJQT)", 105);
}
