// Kernel error classes and the one throw path of the library.
//
// Raising an error:
//   QORMathInputError* e = new QORMathInputError(0x20001);
//   e->SetParameters(...);                                   // optional
//   QORZULThrowFunction(e, nullptr, 0)->Throw(__FILE__, __LINE__);
// Every kernel error is built under the error lock, numbered and recorded in
// its thread's creation record, and counted when thrown.
#ifndef QORMathematics_QORZULError_h
#define QORMathematics_QORZULError_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORZULInputError;
class QORZULInternalError;

// The members of the two kernel error classes. Every constructor builds the
// host part under the error lock and records the creation.
#define QORZUL_KERNEL_ERROR_MEMBERS(Class)                                 \
  QORZUL_DECLARE_POOLED_NEW()                                              \
  QOR_DECLARE_META_OBJECT()                                                \
                                                                           \
 public:                                                                   \
  explicit Class(uint32_t id);                                             \
  Class(uint32_t id, const char* msgId, const char* catalog);              \
  Class(const char* msgId, const char* catalog);                           \
  Class(const Class& o);                                                   \
  Class& operator=(const Class&) = default;                                \
  ~Class() override;                                                       \
  /* Copies the typed and NLS parameters of another kernel error. */       \
  void DefineZULErrParams(const QORZULInputError& from);                   \
  void DefineZULErrParams(const QORZULInternalError& from);                \
  void OnBeforeThrow(const char* file, int line) override;                 \
                                                                           \
 private:                                                                  \
  struct Locked;                                                           \
  Class(Locked&&, uint32_t id, const char* msgId, const char* catalog);    \
  Class(Locked&&, const Class& o);

class QOR_API QORZULInputError : public QORInputError {
  QORZUL_KERNEL_ERROR_MEMBERS(QORZULInputError)
};

class QOR_API QORZULInternalError : public QORInternalError {
  QORZUL_KERNEL_ERROR_MEMBERS(QORZULInternalError)
};

// What QORZULThrowCount answers.
enum QORZULThrowCount_Type : int {  // fixed type: any other value is a valid argument
  QORZULThrowCount_Thrown = 0,
  QORZULThrowCount_Created = 1,
  QORZULThrowCount_Released = 2,
  QORZULThrowCount_Nested = 3,          // the calling thread's record
  QORZULThrowCount_Secured = 4,
  QORZULThrowCount_AddSecured = 5,      // +1, then the new value
  QORZULThrowCount_Unsecured = 6,
  QORZULThrowCount_AddUnsecured = 7     // +1, then the new value
};

// Last step before Throw: the error, or the null-pointer error when it is
// null. With a file, writes a trace line to the harness stream.
QOR_API QORError* QORZULThrowFunction(QORError* error, const char* file, int line);
// The not-null assertion: raises "MathIntNullPointer_ERR_100".
[[noreturn]] QOR_API void QORZULnull();
[[noreturn]] QOR_API void QORZULnull(const char* file, int line);
// Writes one thrown error to the stream (the file and line are not written).
QOR_API void QORZULDumpThrow(const char* file, int line, std::ostream* stream, QORError* error);
QOR_API int QORZULThrowCount(QORZULThrowCount_Type kind);
// A new, not raised, "MathInIndexOutOfRange_ERR_107" error.
QOR_API QORError* QORZULIndexOutOfRangeError(int index, int low, int high);
// A new, not raised, interruption error.
QOR_API QORError* QORZULInterruptCreation();
QOR_API unsigned char QORZULIsInterruptError(QORError* error);
// With checks on, a false condition raises "ZULContractAssert_2000".
QOR_API void QORZULAssertForContractChecks(unsigned char condition, const char* expression, const char* file,
                                           int line);
QOR_API void QORZULContractSetChecks(unsigned char on);
QOR_API extern unsigned char QORZULContractChecksOn;
// Harness exit: ends the test run with the code under the test driver; with
// the throw flag 1 then raises the null-pointer error.
QOR_API void QORZULExitForJQT(int code, unsigned char throwFlag);

#endif
