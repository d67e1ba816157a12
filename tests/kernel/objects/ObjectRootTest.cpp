// The object root, its meta classes, use counting with its holders, the
// reference changes of host objects and the shared byte buffer.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "HostRunner.h"
#include "QORMathematics/QORGMBinary.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULUseCounted.h"
#include "QORMathematics/QORZULVirtual.h"

namespace {

// Memory estimates and meta classes of the object root come first, then sharing by use counts,
// host references and byte buffers. Holders and buffers share one block until the last of them
// goes, and the file-wide counters alive and g_deallocations show how often that happens; each
// test that reads one resets it first. Failures that abort are run in a host process, because
// SIGABRT would end the whole test run.
struct Sized : QORZULVirtual {
  uint64_t GetDynamicMemoryBytes() const override { return 100; }
};
// The root's static size does not include members added by a derived type, so a type with fields
// has to report its own size.
struct Bigger : QORZULVirtual {
  uint64_t GetStaticMemoryBytes() const override { return sizeof(Bigger); }
  double payload[4] = {};
};

TEST(ObjectRoot, EstimatesItsMemoryAndReportsTheRootMetaClass) {
  QORZULVirtual* plain = new QORZULVirtual;
  EXPECT_EQ(plain->GetEstimatedMemoryBytes(), 8u);
  EXPECT_EQ(plain->GetMetaClass(), QORZULVirtual::QORZULVirtual_MetaClass());
  EXPECT_EQ(QORZULVirtual::StaticMetaClass(), QORZULVirtual::QORZULVirtual_MetaClass());
  EXPECT_EQ(plain->GetMetaClass()->GetParentClassMetaClass(), nullptr);
  delete plain;
  QORZULVirtual* sized = new Sized;
  // The estimate is the static part plus the dynamic part: 8 for the root and 100 from the
  // override.
  EXPECT_EQ(sized->GetEstimatedMemoryBytes(), 108u);
  delete sized;
  Bigger b;
  EXPECT_EQ(b.GetEstimatedMemoryBytes(), sizeof(Bigger));
  EXPECT_EQ(b.GetMetaClass(), QORZULVirtual::QORZULVirtual_MetaClass());
}

// Only the address is used, to fill the make-function argument. The tests in this process never
// call it.
QORZULVirtualItf* MakeRoot(QORZULVirtual&, QORZULItfDestrBehavior) { return nullptr; }

const IID kParent = {0xA36E0145, 0x3623, 0x4141, {0xB7, 0x41, 0x5A, 0x54, 0x19, 0xE6, 0xE7, 0x86}};
const IID kChild = {0x6A93AF38, 0x19B2, 0x42FE, {0x9B, 0xE5, 0x5D, 0xF3, 0x4C, 0xD7, 0xDF, 0x16}};
const IID kOther = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

TEST(MetaClasses, TheNewestInterfaceMetaClassComesFirst) {
  QORZULVirtualMetaClass cls(QORZULVirtual::QORZULVirtual_MetaClass());
  EXPECT_EQ(cls.GetParentClassMetaClass(), QORZULVirtual::QORZULVirtual_MetaClass());
  QORZULItfMetaClass a(kParent, nullptr, cls, &MakeRoot, nullptr);
  // Each new interface meta class goes to the front of the class's list, so b comes before a. Its
  // parent argument is a separate link, which the identifier search follows.
  QORZULItfMetaClass b(kChild, &a, cls, &MakeRoot, nullptr);
  EXPECT_EQ(cls.GetFirstItfMetaClass(), &b);
  EXPECT_EQ(b.GetNextItem(), &a);
  EXPECT_EQ(a.GetPreviousItem(), &b);
  EXPECT_EQ(b.GetPreviousItem(), nullptr);
  EXPECT_EQ(a.GetNextItem(), nullptr);
  EXPECT_EQ(b.GetInterfacedClassMetaClass(), &cls);
  // The meta class refers to the identifier it was given and does not copy it, so that constant
  // must live at least as long.
  EXPECT_EQ(&b.GetIID(), &kChild);
}

TEST(MetaClasses, IdentifiersMatchByAddressValueOrAncestor) {
  QORZULVirtualMetaClass cls(nullptr);
  QORZULItfMetaClass a(kParent, nullptr, cls, &MakeRoot, nullptr);
  QORZULItfMetaClass b(kChild, &a, cls, &MakeRoot, nullptr);
  IID copy = kChild;
  EXPECT_TRUE(b.IsIIDOrParentItfIID(kChild));
  EXPECT_TRUE(b.IsIIDOrParentItfIID(copy));
  EXPECT_TRUE(b.IsIIDOrParentItfIID(kParent));
  // The search goes from child to parent only, so the parent does not answer for its child.
  EXPECT_FALSE(a.IsIIDOrParentItfIID(kChild));
  EXPECT_FALSE(b.IsIIDOrParentItfIID(kOther));
  EXPECT_FALSE(QORZULItfMetaClass::IsIIDOrParentItfIID(nullptr, kChild));
}

TEST(MetaClasses, AMissingMakeFunctionStopsOnlyWhenCalled) {
  auto r = qortest::RunHost("itf_meta_missing_linked");
  EXPECT_EQ(r.signal, SIGABRT);
  // The complete text is compared, backslashes, odd path and line number included, so the message
  // must stay exactly as it is.
  EXPECT_NE(r.err.find(R"(_pMakeLinkedItfFn != NULL, file Mathematics\QORZULKernel.m\src\QORZULItfMetaClass, line 89)"),
            std::string::npos)
      << r.err;
  // This output shows that creating the meta class without the function succeeded and only the
  // later call aborted.
  EXPECT_NE(r.out.find("made\n"), std::string::npos) << r.out;
}

// An implementation with a clone of count 0.
struct Impl : QORZULUseCounted {
  explicit Impl(int v) : value(v) {}
  // The base is built afresh and not copied, because copying it would carry over the count. A
  // clone must start at 0 so that its first holder brings it to 1.
  Impl(const Impl& o) : QORZULUseCounted(), value(o.value) {}
  int value;
  static int alive;
  ~Impl() override { --alive; }

 private:
  QORZULUseCounted* CloneImpl() const override {
    // The constructors leave alive untouched while the destructor lowers it, so every place that
    // creates an Impl adds one itself, as NewImpl does.
    ++alive;
    return new Impl(*this);
  }
};
int Impl::alive = 0;

Impl* NewImpl(int v) {
  ++Impl::alive;
  return new Impl(v);
}

TEST(UseCounting, HoldersShareAndTheLastOneDeletes) {
  Impl::alive = 0;
  Impl* impl = NewImpl(1);
  EXPECT_EQ(impl->GetCount(), 0);
  {
    QORZULReferenceClassImplHolder h1(impl);
    QORZULReferenceClassImplHolder h2 = h1;
    EXPECT_EQ(impl->GetCount(), 2);
    EXPECT_TRUE(h1 == h2);
    QORZULReferenceClassImplHolder& same = h2;
    // Assigning a holder to itself, or setting the object it already holds, must leave the count
    // at 2. The reference is there to make the self-assignment.
    h2 = same;
    h2.SetImpl(impl);
    EXPECT_EQ(impl->GetCount(), 2);
    EXPECT_EQ(h1.GetImpl(), impl);  // a reference holder never copies
  }
  EXPECT_EQ(Impl::alive, 0);

  QORZULUseCounted base;
  EXPECT_EQ(base.Clone(), nullptr);
  QORZULUseCounted* source = new QORZULUseCounted;
  source->AddRef();
  QORZULUseCounted* copy = new QORZULUseCounted(*source);  // keeps the count
  // The copy starts with the source's count of 1 without an AddRef, so a single Release ends it.
  EXPECT_EQ(copy->GetCount(), 1);
  copy->Release();
  source->Release();
}

TEST(UseCounting, AValueHolderCopiesOnWriteWhenShared) {
  Impl::alive = 0;
  Impl* impl = NewImpl(7);
  QORZULValueClassImplHolder a(impl);
  QORZULValueClassImplHolder b(a);
  EXPECT_EQ(impl->GetCount(), 2);
  // The const reference selects the GetImpl that only reads. The other one may replace the
  // holder's object.
  const QORZULValueClassImplHolder& ca = a;
  EXPECT_EQ(ca.GetImpl(), impl);  // reading does not copy
  // The count is 2, so a takes a clone of its own and lets go of impl. Both counts end at 1, and b
  // can then write to impl without a copy.
  QORZULUseCounted* mine = a.GetImpl();
  EXPECT_NE(mine, impl);
  EXPECT_EQ(static_cast<Impl*>(mine)->value, 7);
  EXPECT_EQ(mine->GetCount(), 1);
  EXPECT_EQ(impl->GetCount(), 1);
  EXPECT_EQ(b.GetImpl(), impl);  // alone now: no copy
  EXPECT_EQ(Impl::alive, 2);
}

TEST(UseCounting, ACountBelowZeroStopsTheProcess) {
  auto r = qortest::RunHost("use_count_below_zero");
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_NE(r.err.find(R"(FALSE, file Mathematics\QORZULKernel.m\src\QORZULUseCounted, line 51)"), std::string::npos)
      << r.err;
}

TEST(UseCounting, ASharedCloneOfNullRaisesTheNullPointerError) {
  QORZULUseCounted* plain = new QORZULUseCounted;  // its clone is null
  // The second holder brings the count to 2, which is what makes GetImpl ask for a clone.
  QORZULValueClassImplHolder a(plain), b(a);
  EXPECT_THROW(a.GetImpl(), QORMathIntError::ThrowSmartPtr);
}

struct Host : QORBaseUnknown {};

TEST(HostReferences, AddRefReleaseAndModifyChangeTheCount) {
  Host* h = new Host;
  // Only the addresses are passed, to name the holders. The values are never read.
  int holder1, holder2;
  EXPECT_EQ(QORAddRef(h, &holder1), 2u);
  // A change of holder leaves the count at 2.
  EXPECT_EQ(QORModifyRef(h, &holder2, &holder1), 2u);
  EXPECT_EQ(QORRelease(h, &holder2), 1u);
  EXPECT_EQ(QORAddRef(nullptr, &holder1), 0u);
  EXPECT_EQ(QORRelease(nullptr, &holder1), 0u);
  EXPECT_EQ(QORModifyRef(nullptr, &holder1, &holder2), 0u);
  EXPECT_EQ(QORRelease(h, &holder1), 0u);
}

int g_deallocations = 0;
// Counts the call and then releases the bytes as usual, so the tests can tell how many blocks were
// given back.
void CountingDeallocate(void* data) {
  ++g_deallocations;
  zul::DeallocateData(data);
}

// The block has no terminator, so callers pass its length separately. It comes from new[] and
// belongs to the buffer it is handed to.
uint8_t* Bytes(const char* text) {
  std::size_t n = std::strlen(text);
  uint8_t* b = new uint8_t[n];
  std::memcpy(b, text, n);
  return b;
}

TEST(ByteBuffers, CopiesShareTheBytesAndTheLastReleasesThem) {
  g_deallocations = 0;
  {
    QORGMBinary one(Bytes("abcdef"), 6, &CountingDeallocate);
    QORGMBinary two(Bytes("abcdef"), 6, &CountingDeallocate);
    // The blocks are separate, so equality is decided by their bytes.
    EXPECT_TRUE(one == two);
    EXPECT_TRUE(one.IsEqual("abcdef", 6));
    EXPECT_FALSE(one.IsEqual("abcdeX", 6));
    EXPECT_FALSE(one.IsEqual("abc", 3));
    QORGMBinary copy = one;
    EXPECT_EQ(copy.Data(), one.Data());
    // The move takes the block over without copying it and leaves the source empty, with size 0.
    QORGMBinary moved(std::move(copy));
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Size(), 0u);
    EXPECT_EQ(moved.Data(), one.Data());
    // The block of two loses its only holder and is released. From here one, moved and two share
    // the first block, released once at the end of the scope, which makes 2 in all.
    two = moved;
    EXPECT_EQ(g_deallocations, 1);  // two's own bytes went
    uint64_t size = 0;
    uint8_t* dup = one.Duplicate(size);
    ASSERT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(dup, "abcdef", 6), 0);
    // This form returns a plain block that belongs to the caller.
    delete[] dup;
    // The copy gets a deallocator that does not count, so its release leaves the total at 2.
    QORGMBinary owned = one.Duplicate(&zul::DeallocateData);
    EXPECT_NE(owned.Data(), one.Data());
    EXPECT_TRUE(owned == one);
  }
  EXPECT_EQ(g_deallocations, 2);
}

TEST(ByteBuffers, BuffersWithoutBytesAreEmptyAndNeverRead) {
  QORGMBinary none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.Data(), nullptr);
  // A size without data is treated as empty, so the 4 must not lead to a read through the null
  // pointer.
  QORGMBinary nullData(nullptr, 4, &zul::NoDeallocate);
  EXPECT_TRUE(nullData.Empty());
  QORGMBinary real(Bytes("abcd"), 4, &zul::DeallocateData);
  EXPECT_FALSE(nullData == real);
  EXPECT_FALSE(nullData.IsEqual("abcd", 4));
  uint64_t size = 9;
  EXPECT_EQ(nullData.Duplicate(size), nullptr);
  // The size is reset from 9, so a caller never sees a length beside a null block.
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(nullData.Duplicate(&zul::DeallocateData).Empty());
  QORGMBinary* pooled = new QORGMBinary(real);
  EXPECT_TRUE(*pooled == real);
  delete pooled;
}

}  // namespace
