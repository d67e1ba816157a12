// The return manager and the error interceptor.
#include <gtest/gtest.h>

#include <stdexcept>

#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORReturnManager.h"
#include "QORMathematics/QORZULDebugHooks.h"

namespace {

int Released() { return QORZULThrowCount(QORZULThrowCount_Released); }

// The error is raised by the manager's destructor at the end of the outer try block, not by
// SetError, so every statement in between still runs.
TEST(ReturnManager, RaisesThePendingErrorAfterCleanUp) {
  { QORReturnManager nothing; }  // nothing pending: nothing happens
  bool cleaned = false;
  try {
    QORReturnManager manager;
    try {
      QORZULThrowFunction(new QORMathInputError(0x20003), nullptr, 0)->Throw("here", 1);
    } catch (QORError::ThrowSmartPtr& e) {
      ZULTkCompatCtx ctx;
      // CatchBlockProlog turns the caught smart pointer into an error that outlives this handler,
      // which the manager needs since it raises it later.
      manager.SetError(QORXHContextCxx::CatchBlockProlog(&ctx, 0, e));
    }
    cleaned = true;
  } catch (QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(e->GetId(), 0x20003u);
    EXPECT_STREQ(e->GetSourceFileName(), "here");  // raised first there
  }
  EXPECT_TRUE(cleaned);
}

TEST(ReturnManager, NullPointerErrorAndReplacedErrorsAreReleased) {
  try {
    QORReturnManager manager;
    manager.SetErrorForNullPointer();
  } catch (QORMathIntError::ThrowSmartPtr& e) {
    EXPECT_STREQ(e->GetMsgId(), "MathIntNullPointer_ERR_100");
    // The error carries a fixed source line, 50, which has nothing to do with the lines of this
    // test.
    EXPECT_EQ(e->GetSourceLineNumber(), 50);
  }
  int released = Released();
  try {
    QORReturnManager manager;
    QORError* first = new QORMathInputError(0x20001);
    manager.SetError(first);
    manager.SetError(first);  // the same: kept
    EXPECT_EQ(Released(), released);
    // Only the replaced error is released here, so first must not be used from now on; 0x20004
    // stays pending until the scope ends.
    manager.SetError(new QORMathInputError(0x20004));  // replaced: released
    EXPECT_EQ(Released(), released + 1);
  } catch (QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20004u);
  }
}

// A second exception leaving a destructor during unwinding would end the program through
// std::terminate, so the manager has to drop its error instead of raising it.
TEST(ReturnManager, DuringUnwindingThePendingErrorIsReleasedNotThrown) {
  int released = Released();
  try {
    QORReturnManager manager;
    manager.SetError(new QORMathInputError(0x20001));
    throw std::runtime_error("unwinding");
  } catch (std::runtime_error&) {
  }
  EXPECT_EQ(Released(), released + 1);
}

struct Interceptor : QORZULErrorInterceptor {
  int clears = 0;
  void Clear() override { ++clears; }
  using QORZULErrorInterceptor::LateClear;
};

// qorzulerror answers its running count: the fires between two reads.
int Fires(void (*scope)()) {
  // The second read counts itself, hence the 1 taken off: if before is 5 and the scope fires
  // twice, the read answers 8 and the result is 2.
  int before = qorzulerror();
  scope();
  return qorzulerror() - before - 1;
}

TEST(ErrorInterceptor, FiresTheErrorHookUnlessClearedEarly) {
  EXPECT_EQ(Fires([] { Interceptor i; }), 1);
  EXPECT_EQ(Fires([] {
              Interceptor i;
              i.EarlyClear();
              EXPECT_EQ(i.clears, 1);
            }),
            0);
  EXPECT_EQ(Fires([] {
              Interceptor i;
              // Two calls and the destructor give two fires in all, while Clear runs once.
              i.LateClear();
              i.LateClear();
              EXPECT_EQ(i.clears, 1);
              EXPECT_EQ(i.GetState(), 3);
            }),
            2);
}

}  // namespace
