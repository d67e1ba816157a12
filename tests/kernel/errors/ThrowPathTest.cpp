// The one throw path: substitution of a missing error, counters, creation
// records, the dump line, the error log, catch services and harness exits.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "QORMathematics/QORMathError.h"
#include "kernel/errors/QORZULErrorLog.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/errors/QORZULErrorRecord.h"
#include "kernel/parallel/QORZULThreadRecords.h"

namespace {

int Count(QORZULThrowCount_Type k) { return QORZULThrowCount(k); }

// Throws through the library's convention and returns the caught error with
// one reference owned by the caller.
template <class Catch = QORError::ThrowSmartPtr>
QORError* ThrowAndCatch(QORError* e) {
  // Catch picks the handler type: an error of another type passes through to the caller, and null
  // comes back only when nothing was thrown.
  try {
    QORZULThrowFunction(e, nullptr, 0)->Throw(R"(Mathematics\YN000MAT.m\src\QORTest)", 42);
  } catch (Catch& caught) {
    ZULTkCompatCtx ctx;
    // The returned reference belongs to the caller, who has to Flush it or the released count
    // never moves.
    return QORXHContextCxx::CatchBlockProlog(&ctx, 0, caught);
  }
  return nullptr;
}

// The substitute is only made and returned, not thrown, so the test drops it itself with Flush. An
// error that was given comes back as the same pointer, without a copy.
TEST(ThrowFunction, ReplacesAMissingErrorByTheNullPointerError) {
  QORError* e = QORZULThrowFunction(nullptr, nullptr, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->IsA(), "QORMathIntError");
  EXPECT_STREQ(e->GetMsgId(), "MathIntNullPointer_ERR_100");
  EXPECT_STREQ(e->GetMsgCatalog(), "QORMathematics");
  Flush(e);

  QORMathInputError* given = new QORMathInputError(0x20001);
  EXPECT_EQ(QORZULThrowFunction(given, nullptr, 0), given);
  Flush(given);
}

TEST(ThrowFunction, NullAssertionRaisesTheNullPointerErrorFromTheKernelSource) {
  try {
    QORZULnull(R"(Mathematics\YN000MAT.m\src\QORCaller)", 7);
    FAIL();
  } catch (QORMathIntError::ThrowSmartPtr& e) {
    EXPECT_STREQ(e->GetMsgId(), "MathIntNullPointer_ERR_100");
    EXPECT_STREQ(e->GetSourceFileName(), R"(Mathematics\QORZULKernel.m\src\QORZULThrow)");
    EXPECT_EQ(e->GetSourceLineNumber(), 509);
  }
}

TEST(Counters, CreatedReleasedAndThrownFollowTheErrors) {
  // The counters run on from test to test, so only differences from these starting values mean
  // anything.
  int created = Count(QORZULThrowCount_Created), released = Count(QORZULThrowCount_Released),
      thrown = Count(QORZULThrowCount_Thrown);
  // Each round makes, throws and releases one error, so three rounds move each of the three
  // counters by exactly 3.
  for (int i = 0; i < 3; ++i) Flush(ThrowAndCatch(new QORMathInputError(0x20001)));
  // A host error is counted as thrown only by its own step: not here.
  EXPECT_EQ(Count(QORZULThrowCount_Created), created + 3);
  EXPECT_EQ(Count(QORZULThrowCount_Released), released + 3);
  EXPECT_EQ(Count(QORZULThrowCount_Thrown), thrown + 3);
  // Asked with the value 9, the function gives the same answer as for the thrown count.
  EXPECT_EQ(QORZULThrowCount(static_cast<QORZULThrowCount_Type>(9)), thrown + 3);

  int secured = Count(QORZULThrowCount_Secured);
  // Asking with an Add value changes the counter and answers the new total; the plain read after
  // it shows the same total, so reading adds nothing.
  EXPECT_EQ(Count(QORZULThrowCount_AddSecured), secured + 1);
  EXPECT_EQ(Count(QORZULThrowCount_Secured), secured + 1);
  int unsecured = Count(QORZULThrowCount_Unsecured);
  EXPECT_EQ(Count(QORZULThrowCount_AddUnsecured), unsecured + 1);
}

// If the first error gets number 12, its root is 12 too; the second, made while the first lives,
// gets number 13 with root 12 and adds one to the nested count.
TEST(CreationRecords, AnErrorMadeWhileAnotherLivesTakesItsRoot) {
  int32_t number = 0, root = 0;
  uint32_t nested = Count(QORZULThrowCount_Nested);
  QORMathInputError* first = new QORMathInputError(0x20001);
  ASSERT_TRUE(qor::errors::FindInRecord(first, &number, &root));
  EXPECT_EQ(number, root);
  int32_t firstNumber = number;

  QORMathInternalError* second = new QORMathInternalError(0x20003);
  ASSERT_TRUE(qor::errors::FindInRecord(second, &number, &root));
  EXPECT_EQ(number, firstNumber + 1);
  EXPECT_EQ(root, firstNumber);
  EXPECT_EQ(static_cast<uint32_t>(Count(QORZULThrowCount_Nested)), nested + 1);

  Flush(first);
  // The entry goes with its error even though the second error, still alive, has it as root. Null
  // out-parameters ask only whether an entry exists.
  EXPECT_FALSE(qor::errors::FindInRecord(first, nullptr, nullptr));
  Flush(second);
  // An empty record gives a new error its own number as root.
  QORMathInError* third = new QORMathInError("MathInNoMoreMemory_ERR_106", "QORMathematics");
  ASSERT_TRUE(qor::errors::FindInRecord(third, &number, &root));
  EXPECT_EQ(number, root);
  Flush(third);
}

TEST(CreationRecords, AWorkersErrorReleasedByTheCallerLeavesNoStaleEntry) {
  // During a parallel run a worker records in its own slot; the caller may
  // be the one that destroys the error it kept.
  zul::multithread::Private::active.store(true);
  QORError* kept = nullptr;
  bool recordedThere = false;
  std::thread worker([&] {
    // A failed ASSERT leaves only this lambda; recordedThere then stays false and the check after
    // the join reports it.
    ASSERT_TRUE(zul::ThreadId::AssignIfNecessary());
    kept = new QORMathInputError(0x20004);
    recordedThere = qor::errors::FindInRecord(kept, nullptr, nullptr);
  });
  // Joining first makes the worker's writes to kept and recordedThere visible here, and shows that
  // the entry outlasts the thread that made it.
  worker.join();
  EXPECT_TRUE(recordedThere);
  EXPECT_FALSE(qor::errors::FindInRecord(kept, nullptr, nullptr));  // not in slot 0
  EXPECT_TRUE(qor::errors::RecordedInAnySlot(kept));
  // The release runs on the calling thread while the parallel flag is still set, so it has to find
  // the entry in a slot that is not its own.
  Flush(kept);
  // The flag is shared by the whole program and must be put back for the tests that follow.
  zul::multithread::Private::active.store(false);
  EXPECT_FALSE(qor::errors::RecordedInAnySlot(kept));
}

TEST(DumpThrow, WritesTheCounterRecordIdAndText) {
  std::ostringstream os;
  QORMathInputError* e = new QORMathInputError(0x20001);
  int32_t number = 0, root = 0;
  ASSERT_TRUE(qor::errors::FindInRecord(e, &number, &root));
  QORZULDumpThrow("file", 1, &os, e);
  // With a thrown count of 7 and an error numbered 12 that is its own root, the line reads #7
  // err12<--err12. The id is printed in decimal, 0x20001 being 131073, and the file and line
  // passed in do not appear.
  std::string expected = "<**\"qorzulthrow\"** #" + std::to_string(Count(QORZULThrowCount_Thrown)) + " err" +
                         std::to_string(number) + "<--err" + std::to_string(root) +
                         "  Id=131073 \"Nul Determinant\"\n";
  EXPECT_EQ(os.str(), expected);

  // A message-id error without catalogue text is shown by its id.
  std::ostringstream os2;
  QORMathIntError* unknown = new QORMathIntError("SomeUnknown_ERR_1", "Elsewhere");
  QORZULDumpThrow(nullptr, 0, &os2, unknown);
  EXPECT_NE(os2.str().find(" Id=0 \"SomeUnknown_ERR_1\"\n"), std::string::npos) << os2.str();
  Flush(unknown);
  Flush(e);

  std::ostringstream none;
  // A null error is accepted and leaves the stream untouched.
  QORZULDumpThrow(nullptr, 0, &none, nullptr);
  EXPECT_TRUE(none.str().empty());
}

TEST(ErrorLock, ErrorsCanBeBuiltWhileTheLockIsHeldOnTheSameThread) {
  // The out-of-memory error may be raised from inside a dump, which holds
  // the lock: building an error there must not deadlock.
  auto done = std::async(std::launch::async, [] {
    // The hold lasts to the end of the lambda, so creating, dumping and releasing the error must
    // each get through while this thread already has the lock.
    qor::errors::ErrorLockHold hold;
    QORError* e = new QORMathInError("MathInNoMoreMemory_ERR_106", "QORMathematics");
    std::ostringstream os;
    QORZULDumpThrow(nullptr, 0, &os, e);
    Flush(e);
    return !os.str().empty();
  });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(done.get());
}

TEST(ErrorLog, KeepsClonesOfThrownErrorsWhileOpen) {
  QORZULErrorLog::Open();
  ASSERT_NE(QORZULErrorLog::Get(), nullptr);

  // The thrown error is released before the log is read, so what the entry holds must be a clone
  // of its own.
  Flush(ThrowAndCatch(new QORMathInputError(0x20004)));
  const QORZULErrorLog::Entry* input = QORZULErrorLog::Get()->Newest();
  ASSERT_NE(input, nullptr);
  EXPECT_STREQ(input->operation, "Throw");
  ASSERT_NE(input->error, nullptr);
  EXPECT_EQ(input->error->GetId(), 0x20004u);
  // An input error's clone is not recorded; an internal error's is.
  EXPECT_FALSE(qor::errors::FindInRecord(input->error, nullptr, nullptr));

  Flush(ThrowAndCatch(new QORMathInternalError(0x20001)));
  const QORZULErrorLog::Entry* internal = QORZULErrorLog::Get()->Newest();
  ASSERT_NE(internal, input);
  EXPECT_STREQ(internal->error->IsA(), "QORMathInternalError");
  EXPECT_TRUE(qor::errors::FindInRecord(internal->error, nullptr, nullptr));
  // Saved now because Close ends the log and its entries; afterwards the pointer serves only to
  // look up the record.
  QORError* kept = internal->error;

  // The out-of-memory error is never logged.
  Flush(ThrowAndCatch(QORZULNoMoreMemoryError(64)));
  EXPECT_EQ(QORZULErrorLog::Get()->Newest(), internal);

  int released = Count(QORZULThrowCount_Released);
  QORZULErrorLog::Close();
  EXPECT_EQ(QORZULErrorLog::Get(), nullptr);
  // Close releases the two clones, of the input error and of the internal error; the originals
  // were flushed before the count was read.
  EXPECT_EQ(Count(QORZULThrowCount_Released), released + 2);
  EXPECT_FALSE(qor::errors::FindInRecord(kept, nullptr, nullptr));
}

TEST(CatchServices, PrologKeepsTheErrorAliveAfterTheHandler) {
  int released = Count(QORZULThrowCount_Released);
  QORError* kept = ThrowAndCatch(new QORMathInputError(0x20003));
  ASSERT_NE(kept, nullptr);
  // Leaving the handler dropped the smart pointer's reference, yet nothing was released: the one
  // reference left is the one the prolog gave out.
  EXPECT_EQ(Count(QORZULThrowCount_Released), released);
  EXPECT_EQ(kept->GetRefCount(), 1u);
  EXPECT_STREQ(kept->GetSourceFileName(), R"(Mathematics\YN000MAT.m\src\QORTest)");
  EXPECT_EQ(kept->GetSourceLineNumber(), 42);
  Flush(kept);
  EXPECT_EQ(Count(QORZULThrowCount_Released), released + 1);
  // Flush accepts null, so callers may pass on a result without testing it.
  Flush(nullptr);
}

// The inner handler sees only the base type. The outer one catches nothing but
// QORMathInternalError, so a rethrow typed as the base would escape it.
TEST(CatchServices, RethrowKeepsTheDynamicType) {
  try {
    try {
      QORZULThrowFunction(new QORMathInternalError(0x20001), nullptr, 0)->Throw("here", 1);
    } catch (QORError::ThrowSmartPtr& e) {
      ZULTkCompatCtx::Rethrow(e);
    }
    FAIL();
  } catch (QORMathInternalError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20001u);
  }
}

TEST(Interruptions, BothSpellingsAreRecognised) {
  QORError* e = QORZULInterruptCreation();
  EXPECT_STREQ(e->IsA(), "QORZULInputError");
  EXPECT_EQ(QORZULIsInterruptError(e), 1);
  Flush(e);
  // Built on the stack, so it ends with the scope and must not be flushed. It is recognised
  // although its class differs from that of the created interrupt error.
  QORMathInError other("MathInterruptedOperator_ERR_110", "QORMathematics");
  EXPECT_EQ(QORZULIsInterruptError(&other), 1);
  QORMathInError unrelated("MathInNoMoreMemory_ERR_106", "QORMathematics");
  EXPECT_EQ(QORZULIsInterruptError(&unrelated), 0);
  EXPECT_EQ(QORZULIsInterruptError(nullptr), 0);
  QORMathInputError noId(0x7);
  EXPECT_EQ(QORZULIsInterruptError(&noId), 0);
}

TEST(ContractChecks, RaiseOnlyWhenSwitchedOn) {
  QORZULAssertForContractChecks(0, "p != 0", "caller.cpp", 12);  // off: nothing
  // The switch outlives the test, so the last statement turns it off again. ADD_FAILURE does not
  // return, which lets a missing throw still reach that reset.
  QORZULContractSetChecks(1);
  EXPECT_EQ(QORZULContractChecksOn, 1);
  QORZULAssertForContractChecks(1, "p != 0", "caller.cpp", 12);  // true: nothing
  int created = Count(QORZULThrowCount_Created);
  try {
    QORZULAssertForContractChecks(0, "p != 0", "caller.cpp", 12);
    ADD_FAILURE();
  } catch (QORInternalError::ThrowSmartPtr& e) {
    EXPECT_STREQ(e->IsA(), "QORInternalError");
    EXPECT_STREQ(e->GetMsgId(), "ZULContractAssert_2000");
    EXPECT_STREQ(e->GetMsgCatalog(), "ZULComponent");
    EXPECT_STREQ(e->GetSourceContext(), "p != 0");
    EXPECT_STREQ(e->GetSourceFileName(), "caller.cpp");
    EXPECT_EQ(e->GetSourceLineNumber(), 12);
    // The text is put together from the three arguments: condition, file and line.
    EXPECT_EQ(e->GetNLSDiagnostic(), "The condition \"p != 0\" is false in caller.cpp at line 12.");
  }
  // A host error: no kernel creation.
  EXPECT_EQ(Count(QORZULThrowCount_Created), created);
  QORZULContractSetChecks(0);
}

TEST(HarnessExit, ThrowsOnlyWithAValidCodeAndTheFlag) {
  // With the flag set, 0, 256 and -1 must simply return; the next call has a usable code, 3, but
  // no flag, and returns as well.
  for (int code : {0, 256, -1}) QORZULExitForJQT(code, 1);
  QORZULExitForJQT(3, 0);
  // Nothing takes a reference out of the handler below, so leaving it releases the error and moves
  // this count by one.
  int released = Count(QORZULThrowCount_Released);
  try {
    QORZULExitForJQT(3, 1);
    ADD_FAILURE();
  } catch (QORMathInError::ThrowSmartPtr& e) {
    EXPECT_STREQ(e->GetMsgId(), "MathIntNullPointer_ERR_100");
    EXPECT_EQ(e->GetSourceLineNumber(), 105);
  }
  // Released into the allocator it came from (checked by the sanitizers).
  EXPECT_EQ(Count(QORZULThrowCount_Released), released + 1);
}

}  // namespace
