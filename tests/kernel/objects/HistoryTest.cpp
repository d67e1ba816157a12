// History keys of the object-model core (one record per working object,
// shared by keys and the table) and the stream service found by late binding.
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "kernel/objects/QORDUFHistoryFile.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

namespace {

// Follows history keys that share one counted record per working object with a process-wide table,
// then the stream service and the history file. EndOfLifeCycle empties the table, but a record
// lives on while a key holds it, and with it the reference on its host object. Tests that count
// records therefore begin by emptying the table. This helper looks up an entry of the companion
// library by name and gives null if it is not found, so callers check before calling.
template <class F>
F Companion(const char* entry) {
  QORFunctionHandle* h = QORGetFunctionAddress("QORGeometricObjects", entry, nullptr, -1, 1, 0);
  return h ? reinterpret_cast<F>(h->address) : nullptr;
}

TEST(History, ActivationMask) {
  // The mask is shared by the whole process, so it is put back at the end.
  const uint64_t saved = QORDUFHistory::Management::_Mask;
  QORDUFHistory::Management::_Mask = 0;
  EXPECT_EQ(QORDUFHistory::Management::AddActivation(0x5), 0x5u);
  EXPECT_EQ(QORDUFHistory::Management::ResetActivation(0x1), 0x4u);
  EXPECT_EQ(QORDUFHistory::Management::IsActive(0x1), 0u);
  // The answer is the set of common bits, not 0 or 1: 0x6 and 0x4 share 0x4.
  EXPECT_EQ(QORDUFHistory::Management::IsActive(0x6), 0x4u);
  QORDUFHistory::Management::_Mask = saved;
}

TEST(History, OneRecordPerWorkingObjectSharedByKeysAndTheTable) {
  // Records left by other tests would upset the record count below.
  QORDUFHistory::Management::EndOfLifeCycle();
  auto* host = new QORBaseUnknown;
  {
    QORDUFHistory::Key a, b;
    EXPECT_FALSE(a.IsNull());  // empty: IsNull answers false
    QORDUFHistory::Key::FindOrCreate(host, a);
    QORDUFHistory::Key::FindOrCreate(host, b);
    EXPECT_TRUE(a.IsNull());
    ASSERT_NE(a.GetRecord(), nullptr);
    EXPECT_EQ(a.GetRecord(), b.GetRecord());
    EXPECT_EQ(a.GetRecord()->_UseCount, 3);  // the table and two keys
    EXPECT_EQ(a.GetRecord()->_Kind, 16u);
    // The test's own reference and one for the record; the number of keys makes no difference.
    EXPECT_EQ(host->GetRefCount(), 2u);

    int x = 0, y = 0;
    QORDUFHistory::Key byAddress, again, otherValue, byValue, byValueElsewhere;
    // With kind 16 address and value together identify the record, so 7 and 8 at the same address
    // give two. With kind 32 the value alone decides, and x and y lead to the same record.
    QORDUFHistory::Key::FindOrCreate(&x, 16, 7, byAddress);
    QORDUFHistory::Key::FindOrCreate(&x, 16, 7, again);
    QORDUFHistory::Key::FindOrCreate(&x, 16, 8, otherValue);
    EXPECT_EQ(byAddress.GetRecord(), again.GetRecord());
    EXPECT_NE(byAddress.GetRecord(), otherValue.GetRecord());
    QORDUFHistory::Key::FindOrCreate(&x, 32, 0x100000001ull, byValue);
    QORDUFHistory::Key::FindOrCreate(&y, 32, 0x100000001ull, byValueElsewhere);
    EXPECT_EQ(byValue.GetRecord(), byValueElsewhere.GetRecord());
    EXPECT_EQ(byValue.GetRecord()->_Hash, 0);  // high XOR low
    // Clears the address but keeps the record, which its keys can still reach.
    byValue.EndOfWorkingObject();
    EXPECT_EQ(byValue.GetRecord()->_Address, nullptr);
    EXPECT_THROW(a.EndOfWorkingObject(), QORError::ThrowSmartPtr);
    // One for the host, two for x with 7 and 8, and one for the value shared by x and y.
    EXPECT_EQ(QORDUFHistory::Management::GetRecordCount(), 4);

    // Assignment moves a key between records.
    b = byAddress;
    // b has left this record, so the table and a remain.
    EXPECT_EQ(a.GetRecord()->_UseCount, 2);
    // Assigning a key to itself through a reference must not release the record before taking it
    // again.
    QORDUFHistory::Key& same = b;
    b = same;
    // The table, byAddress, again and b.
    EXPECT_EQ(byAddress.GetRecord()->_UseCount, 4);

    QORDUFHistory::Management::EndOfLifeCycle();
    EXPECT_EQ(QORDUFHistory::Management::GetRecordCount(), 0);
    // The table has let go, and a alone keeps the record and its host alive.
    EXPECT_EQ(a.GetRecord()->_UseCount, 1);
    EXPECT_EQ(host->GetRefCount(), 2u);
  }
  // The last key let go of the record and of its host object.
  EXPECT_EQ(host->GetRefCount(), 1u);
  host->Release();
}

TEST(History, KindSixtyFourHoldsTheAddressAsAHostObject) {
  auto* host = new QORBaseUnknown;
  {
    QORDUFHistory::Key k;
    QORDUFHistory::Key::FindOrCreate(host, 64, 9, k);
    // With kind 64 the address is taken as an object and the record holds a reference on it, so
    // the count goes from 1 to 2.
    EXPECT_EQ(k.GetRecord()->_HostObject, host);
    EXPECT_EQ(host->GetRefCount(), 2u);
    // Gives up the host's reference at once, while the key and its record still exist.
    k.EndOfWorkingObject();
    EXPECT_EQ(host->GetRefCount(), 1u);
    QORDUFHistory::Management::EndOfLifeCycle();
  }
  host->Release();
}

TEST(History, MisuseIsTheNullPointerError) {
  int x = 0;
  QORDUFHistory::Key k;
  // Value 0 is refused for kinds 32 and 64, kind 16 needs an address, and 48, which joins the bits
  // of 16 and 32, is no kind, nor is 0.
  const struct {
    void* address;
    uint64_t kind, value;
  } bad[] = {{&x, 32, 0}, {&x, 48, 1}, {nullptr, 16, 1}, {&x, 64, 0}, {&x, 0, 1}};
  for (const auto& c : bad)
    EXPECT_THROW(QORDUFHistory::Key::FindOrCreate(c.address, c.kind, c.value, k), QORError::ThrowSmartPtr) << c.kind;
  EXPECT_THROW(QORDUFHistory::Key::FindOrCreate(static_cast<QORBaseUnknown*>(nullptr), k), QORError::ThrowSmartPtr);
  // False means empty here: the failed calls left the key without a record.
  EXPECT_FALSE(k.IsNull());
}

TEST(History, TheStreamServiceMakesAndEndsExtensions) {
  auto setActive = Companion<void (*)(int)>("QORTestStream_SetActive");
  auto made = Companion<int (*)()>("QORTestStream_Made");
  auto ended = Companion<int (*)()>("QORTestStream_Ended");
  ASSERT_TRUE(setActive && made && ended);
  QORDUF_STREAM* services = QORDUF_STREAM::GetServices();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(QORDUF_STREAM::GetServices(), services);
  setActive(0);
  EXPECT_EQ(QORDUF_STREAM::IsActive(1), nullptr);
  setActive(1);
  EXPECT_EQ(QORDUF_STREAM::IsActive(0), services);
  setActive(0);

  // A pointer that is neither null nor usable, so a null afterwards proves that the call wrote to
  // it.
  QORechAttribute* attribute = reinterpret_cast<QORechAttribute*>(1);
  QORDUFHistory::Key empty;
  empty.FindOrCreate(QORUnicodeString("name"), attribute);
  EXPECT_EQ(attribute, nullptr);
  // The companion's counters run on for the whole process, so only differences are compared.
  const int before = made();
  int x = 0;
  QORDUFHistory::Key k;
  QORDUFHistory::Key::FindOrCreate(&x, 16, 1, k);
  k.FindOrCreate(QORUnicodeString("name"), attribute);
  EXPECT_NE(attribute, nullptr);
  k.FindOrCreate(QORUnicodeString("name"), attribute);
  EXPECT_EQ(made(), before + 1);  // made once
  const int endedBefore = ended();
  // Ends the extension and clears it in the record, so a second call finds nothing to end.
  k.EndOfExtensions();
  EXPECT_EQ(ended(), endedBefore + 1);
  EXPECT_EQ(k.GetRecord()->_Extension, nullptr);
  k.EndOfExtensions();
  EXPECT_EQ(ended(), endedBefore + 1);
  QORDUFHistory::Management::EndOfLifeCycle();
}

TEST(History, UnderTestTheServiceCountsAsActiveWhileTheTestSupportJournals) {
  // The variable goes into the environment of a separate host process, leaving the test program's
  // own session as it is.
  qortest::HostOptions dev;
  dev.env["QORDevelopmentStage"] = "1";
  qortest::HostResult r = qortest::RunHost("kernel_stream_under_test", {}, dev);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("before 0 available 1 under-test 1 plain 0"), std::string::npos) << r.out;
}

TEST(History, TheHistoryFileIsRecreatedOnceThenAppended) {
  const std::string path = qortest::MakeTempDir("history") + "/h.csv";
  QORechSetOfChar one, two;
  one.Fill("first\n");
  two.Fill("second\n");
  // Without a measurement nothing is written.
  QORDUF_STREAM::FillFile(one);
  // The host process does the writing at the given path; the file is read only after it has ended.
  qortest::HostResult r = qortest::RunHost("kernel_history_file", {path});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(qortest::ReadFile(path), "first\nsecond\n");
}

}  // namespace
