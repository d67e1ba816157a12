/*
 * Keeps an error until the scope ends, then throws it from the destructor unless an exception is
 * already unwinding through. The interceptor tracks its clearing in a state number: the destructor
 * reports states 1 and 3, but not 2.
 */
#include "QORMathematics/QORReturnManager.h"

#include <exception>

#include "QORMathematics/QORMathError.h"
#include "kernel/hooks/QORKernelHooks.h"

QORReturnManager::QORReturnManager() noexcept : _Error(nullptr), _UncaughtAtStart(std::uncaught_exceptions()) {}

QORReturnManager::~QORReturnManager() noexcept(false) {
  QORError* e = _Error;
  if (!e) return;
  _Error = nullptr;
  // Compared with the starting count, not with zero: a manager created during unwinding starts at
  // 1 and may still throw at 1.
  if (std::uncaught_exceptions() > _UncaughtAtStart) {
    // A throw from here now would end the process: the error is dropped.
    Flush(e);
    qor::kernel::Upward().error();
    return;
  }
  e->Throw(R"(Mathematics\QORZULKernel.m\src\QORReturnManager)", 50);
}

void QORReturnManager::SetError(QORError* error) {
  // Flushing here would release the very error being kept.
  if (error == _Error) return;
  // Released, not dropped: a dropped error would never be destroyed.
  Flush(_Error);
  _Error = error;
}

void QORReturnManager::SetErrorForNullPointer() {
  QORError* e = new QORMathIntError("MathIntNullPointer_ERR_100", "QORMathematics");
  qor::kernel::Upward().nullPointer();
  SetError(e);
}

void QORZULErrorInterceptor::EarlyClear() {
  _State = 2;
  Clear();
}

void QORZULErrorInterceptor::LateClear() {
  if (_State != 1) return;
  _State = 3;
  Clear();
  qor::kernel::Upward().error();
}

QORZULErrorInterceptor::~QORZULErrorInterceptor() {
  if (_State == 1 || _State == 3) qor::kernel::Upward().error();
}
