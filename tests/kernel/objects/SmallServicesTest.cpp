// The mailbox, progress data and the object builder.
#include <gtest/gtest.h>

#include "QORMathematics/QORFedEx.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULObjectBuilder.h"
#include "QORMathematics/QORZULProgressData.h"

namespace {

// Only the addresses of these variables matter: they stand for senders, receivers and data, and
// their values are never read.
int A, B, C, R, d1, d2;

struct Read {
  int found;
  void* from;
  void* data;
  QORFedEx_MailStatus status;
};

// With the default peek of 0 a call also marks the mail as read, so the order of calls in a test
// matters. Pass 1 to look without changing the status.
Read Get(QORFedEx& box, int id, void* to, int peek = 0) {
  Read r{};
  r.found = box.Get(id, to, peek, r.from, r.data, r.status);
  return r;
}

TEST(Mailbox, GetReadsTheNewestMailForTheReceiver) {
  QORFedEx box;
  box.Put(2, &A, &R, &d1);
  box.Put(2, &B, &R, &d2);
  Read r = Get(box, 2, &R, /*peek*/ 1);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.from, &B);
  EXPECT_EQ(r.data, &d2);
  EXPECT_EQ(r.status, QORFedEx_Posted);
  EXPECT_EQ(Get(box, 2, &R).status, QORFedEx_Posted);  // peek left it posted
  // A call reports the status the mail had before it. The previous call, without peek, still
  // returned Posted and marked the mail; this one sees the mark.
  EXPECT_EQ(Get(box, 2, &R).status, QORFedEx_Read);

  Read none = Get(box, 3, &R);
  EXPECT_EQ(none.found, 0);
  EXPECT_EQ(none.from, nullptr);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(static_cast<int>(none.status), 0);
  // The receiver must match as well as the id: A sent a mail with id 2 but never received one.
  EXPECT_EQ(Get(box, 2, &A).found, 0);
}

TEST(Mailbox, UnstackUntilRemovesDownToTheSendersMailAndMailsAreReused) {
  QORFedEx box;
  box.Put(2, &A, &R, &d1);
  box.Put(2, &B, &R, &d2);
  // Without a matching sender nothing is removed, not even the newer mails passed on the way.
  box.UnstackUntil(2, &C);  // no mail from C
  EXPECT_EQ(Get(box, 2, &R, 1).from, &B);
  box.UnstackUntil(2, &A);  // B is newer than A: both go
  EXPECT_EQ(box.GetFirstMail(), nullptr);
  EXPECT_EQ(box.GetLastMail(), nullptr);
  EXPECT_EQ(Get(box, 2, &R).found, 0);
  const QORFedEx::Mail* freed = box.GetFirstFreeMail();
  ASSERT_NE(freed, nullptr);
  box.Put(5, &C, &R, &d1);
  // Put takes its mail from the free list before making a new one, so the address seen there comes
  // back as the first mail.
  EXPECT_EQ(box.GetFirstMail(), freed);
  EXPECT_EQ(Get(box, 5, &R).from, &C);

  // Unstacking a middle mail keeps the older ones.
  box.Put(6, &A, &R, &d1);
  box.Put(7, &B, &R, &d2);
  // From newest to oldest the list is 7, 6, 5. Removing down to 6 drops 7 and 6 and leaves 5,
  // which sits in the reused mail and is now last.
  box.UnstackUntil(6, &A);
  EXPECT_EQ(box.GetLastMail(), freed);
  EXPECT_EQ(box.GetLastMail()->next, nullptr);
  EXPECT_EQ(Get(box, 7, &R).found, 0);
}

TEST(Mailbox, TheDebugScaleMailboxIsReadyAtLoad) {
  EXPECT_EQ(QORK14ZULMail::identifier, 2);
  QORFedEx& box = QORK14ZULMail::instance;
  box.Put(QORK14ZULMail::identifier, &A, &R, &d1);
  EXPECT_EQ(Get(box, 2, &R).data, &d1);
  // The instance is static and outlives the test, so the mail must be taken out again; it also
  // points to this file's variables.
  box.UnstackUntil(2, &A);
  EXPECT_EQ(box.GetFirstMail(), nullptr);
}

struct Progress : QORZULProgressData {
  using QORZULProgressData::Init;
};

TEST(ProgressData, HoldsOneReferenceOfItsError) {
  Progress p;
  QORError* e = nullptr;
  // S_FALSE is a success code, so a caller has to compare with it to learn that no error is held.
  EXPECT_EQ(p.GetError(e), S_FALSE);
  EXPECT_EQ(e, nullptr);

  // The counter is shared by the whole program, so the checks below compare against this starting
  // value.
  int released = QORZULThrowCount(QORZULThrowCount_Released);
  QORError* first = new QORMathInputError(0x20004);
  EXPECT_EQ(p.SetError(first), S_OK);
  EXPECT_EQ(p.GetError(e), S_OK);
  EXPECT_EQ(e, first);
  // The count goes from 1 to 2 with SetError, and GetError adds none. Flush drops the test's own
  // reference, which leaves 1.
  Flush(first);  // the progress data keeps it alive
  EXPECT_EQ(first->GetRefCount(), 1u);

  // Storing the error already held keeps it.
  EXPECT_EQ(p.SetError(first), S_OK);
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Released), released);

  // A replaced error is released, and so is the one Init drops.
  QORError* second = new QORMathInternalError(0x20001);
  p.SetError(second);
  EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Released), released + 1);
  // Only the progress data holds the second error after this, so the Init below releases it for
  // good.
  Flush(second);
  p.SetProgressValues(3, 10);
  p.SetInterruption(1);
  EXPECT_EQ(p.Init(), S_OK);
  EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Released), released + 2);
  // Starting from 9 shows that the zeros were written by the calls and were not there before.
  uint32_t current = 9, total = 9;
  unsigned char flag = 9;
  EXPECT_EQ(p.GetProgressValues(current, total), S_OK);
  EXPECT_EQ(current + total, 0u);
  p.GetInterruption(flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(p.SetError(nullptr), S_FALSE);
}

TEST(ObjectBuilder, IsOneObjectWithItsOwnMetaObject) {
  QORZULObjectBuilder& b = QORZULObjectBuilder::GetSingleton();
  EXPECT_EQ(&b, &QORZULObjectBuilder::GetSingleton());
  EXPECT_STREQ(b.IsA(), "QORZULObjectBuilder");
  EXPECT_TRUE(b.IsAKindOf("QORBaseUnknown"));
  EXPECT_EQ(QORZULObjectBuilder::ClassId(), b.GetMetaObject()->GetClassId());
  // The class offers no creation through CreateItself; GetSingleton is the way to the object.
  EXPECT_EQ(QORZULObjectBuilder::CreateItself(), nullptr);
  EXPECT_EQ(QORSDK_QORMathematics_IsPresent(), 1);
}

}  // namespace
