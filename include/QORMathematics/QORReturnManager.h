// Holds one caught error during local clean-up and throws it again from its
// destructor:
//   catch (QORError::ThrowSmartPtr& e) {
//     manager.SetError(QORXHContextCxx::CatchBlockProlog(&ctx, 0, e));
//   }   // ... clean-up; the manager's end of scope raises the error again
#ifndef QORMathematics_QORReturnManager_h
#define QORMathematics_QORReturnManager_h

#include "QORMathematics/QORBase.h"

class QORError;

class QOR_API QORReturnManager {
 public:
  QORReturnManager() noexcept;
  QORReturnManager(const QORReturnManager&) = delete;
  QORReturnManager& operator=(const QORReturnManager&) = delete;
  // Raises the pending error, if any. During unwinding (an exception already
  // in flight since construction) the pending error is released instead.
  virtual ~QORReturnManager() noexcept(false);

  // The error becomes the pending one (its reference is taken over); a
  // replaced pending error is released.
  void SetError(QORError* error);
  // The null-pointer error becomes the pending one.
  void SetErrorForNullPointer();
  QORError* GetError() const { return _Error; }

 private:
  QORError* _Error;
  int _UncaughtAtStart;
};

// A scope object that fires the error hook when the scope ends without an
// early clear. Derived classes define Clear.
class QOR_API QORZULErrorInterceptor {
 public:
  QORZULErrorInterceptor() noexcept : _State(1) {}
  QORZULErrorInterceptor(const QORZULErrorInterceptor& o) noexcept : _State(o._State) {}
  QORZULErrorInterceptor& operator=(const QORZULErrorInterceptor&) = delete;
  virtual void Clear() = 0;
  // State 2 (cleared early), then Clear.
  void EarlyClear();
  int GetState() const { return _State; }

 protected:
  // Only when armed: state 3, Clear, then the error hook.
  void LateClear();
  // Not virtual: fires the error hook when armed or cleared late.
  ~QORZULErrorInterceptor();

 private:
  int _State;  // 1 armed, 2 cleared early, 3 cleared late
};

#endif
