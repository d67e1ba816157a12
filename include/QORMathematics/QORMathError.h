// The four error classes of the mathematics. Each is thrown as its own
// ThrowSmartPtr, which a handler of QORInputError::ThrowSmartPtr (or
// QORInternalError::ThrowSmartPtr) and of QORError::ThrowSmartPtr also catches.
//   QORMathInputError     bad input, by numeric id 0x20001..0x2000e
//   QORMathInternalError  misuse, by numeric id 0x20001..0x20003
//   QORMathInError        bad input, by message id of catalog "QORMathematics"
//   QORMathIntError       internal failure, by message id
#ifndef QORMathematics_QORMathError_h
#define QORMathematics_QORMathError_h

#include <cstdint>

#include "QORMathematics/QORZULError.h"

// Members shared by the four classes; SmartBase is the host class whose
// smart pointer theirs derives from.
#define QORMATH_ERROR_CLASS_MEMBERS(Class, SmartBase)                       \
  QORZUL_DECLARE_POOLED_NEW()                                                \
  QOR_DECLARE_THROW_SMART_PTR(SmartBase)                                     \
  QOR_DECLARE_META_OBJECT()                                                  \
                                                                             \
 public:                                                                     \
  Class(const Class& o);                                                     \
  Class& operator=(const Class&) = default;                                  \
  ~Class() override;                                                         \
  QORError* CloneSelf() const override;                                      \
  [[noreturn]] void raise() override;                                        \
  void GetErrorTable(uint32_t* length, const QORErrDsc** table) const override; \
  Class* Setup(const char* file, int line);                                  \
  static const QORErrDsc errorTable[];                                       \
  static const uint32_t errorTableLength;

class QOR_API QORMathInputError : public QORZULInputError {
  QORMATH_ERROR_CLASS_MEMBERS(QORMathInputError, QORInputError)
  explicit QORMathInputError(uint32_t id);
  QORMathInputError(uint32_t id, const char* msgId, const char* catalog);
};

class QOR_API QORMathInternalError : public QORZULInternalError {
  QORMATH_ERROR_CLASS_MEMBERS(QORMathInternalError, QORInternalError)
  explicit QORMathInternalError(uint32_t id);
  QORMathInternalError(uint32_t id, const char* msgId, const char* catalog);
};

class QOR_API QORMathInError : public QORZULInputError {
  QORMATH_ERROR_CLASS_MEMBERS(QORMathInError, QORInputError)
  explicit QORMathInError(uint32_t id);
  QORMathInError(uint32_t id, const char* msgId, const char* catalog);
  QORMathInError(const char* msgId, const char* catalog);
};

class QOR_API QORMathIntError : public QORZULInternalError {
  QORMATH_ERROR_CLASS_MEMBERS(QORMathIntError, QORInternalError)
  explicit QORMathIntError(uint32_t id);
  QORMathIntError(uint32_t id, const char* msgId, const char* catalog);
  QORMathIntError(const char* msgId, const char* catalog);
};

#endif
