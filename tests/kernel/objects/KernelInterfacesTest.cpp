// Interfaces of the library's own objects: chains made on demand, queries
// along them, release from the tail, the handled object deleted once, stale
// entries, and the host registration of the library's interfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "HostRunner.h"
#include "QORMathematics/QORDUFCoreIContent.h"
#include "QORMathematics/QORDUFCoreIDomain.h"
#include "QORMathematics/QORZULVirtualItf.h"
#include "kernel/objects/QORZULItfRegistration.h"

namespace {

// Interface chains are made on an object, extended by queries from one interface to another, and
// released from the tail, with use counts and table entries checked after each step. The table
// that maps objects to their first interface is shared by the process, so tests compare its size
// with a value read earlier and not with a fixed number. Queries add references, so each one that
// succeeds needs its own release before the next count is meaningful. The last tests look up
// interface meta classes and host registrations, and run a host process where a setting must be
// present from the start.
int g_deleted = 0;
struct Counted : QORZULVirtual {
  ~Counted() override { ++g_deleted; }
};

// The static is made at the first call and keeps one address, which is what identifies a class
// here. With no parent and no interfaces of its own, a search that starts from it ends with null.
QORZULVirtualMetaClass& OtherMeta() {
  static QORZULVirtualMetaClass meta(nullptr);
  return meta;
}
// Reporting another meta class is the only difference from a plain QORZULVirtual, so two objects
// at one address can be told apart by kind.
struct OtherKind : QORZULVirtual {
  const QORZULVirtualMetaClass* GetMetaClass() const override { return &OtherMeta(); }
};

const IID kNobody = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const IID kUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The two implementations are reached through separate casts. The pointer cast gives null for the
// other kind, while the reference cast throws std::bad_cast for a third kind instead of returning
// a wrong count. itf must not be null.
uint32_t Count(QORZULVirtualItf* itf) {
  if (auto* z = dynamic_cast<QORIZULVirtualImpl*>(itf)) return z->GetRefCount();
  return dynamic_cast<QORIPGMVirtualImpl&>(*itf).GetRefCount();
}

TEST(KernelInterfaces, TheSecondQueryFindsTheFirstInterface) {
  const int before = QORZULItfInternalData::GetTableSize();
  QORZULVirtual object;
  QORZULVirtualItf* a = QORZULItfProtectedServices::QueryInterface(&object, IID_QORIZULVirtual, QORZULItfDestr_KeepObject);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetItfMetaClass(), QORIZULVirtualImpl::QORIZULVirtual_MetaClass());
  EXPECT_EQ(QORZULItfInternalData::GetFirstItf(&object), a);
  // The second query adds a reference to the interface already there, so the count is 2 and two
  // releases are needed: 2 to 1, then 1 to 0.
  QORZULVirtualItf* b = QORZULItfProtectedServices::QueryInterface(&object, IID_QORIZULVirtual, QORZULItfDestr_KeepObject);
  EXPECT_EQ(b, a);
  EXPECT_EQ(Count(a), 2u);
  EXPECT_EQ(QORZULItfProtectedServices::GetHandledObject(a), &object);
  EXPECT_EQ(QORZULItfProtectedServices::GetHandledObject(nullptr), nullptr);
  EXPECT_EQ(QORZULItfInternalData::GetTableSize(), before + 1);
  EXPECT_EQ(b->Release(), 1u);
  // Reaching 0 also removes the object's entry, which brings the table back to its starting size.
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(QORZULItfInternalData::GetFirstItf(&object), nullptr);
  EXPECT_EQ(QORZULItfInternalData::GetTableSize(), before);
}

TEST(KernelInterfaces, ALinkedInterfaceHoldsTheOneBeforeItAndIUnknownIsTheRoot) {
  QORZULVirtual object;
  QORZULVirtualItf* root = QORZULItfProtectedServices::QueryInterface(&object, IID_QORIZULVirtual, QORZULItfDestr_KeepObject);
  ASSERT_NE(root, nullptr);
  QORZULVirtualItf* pgm = nullptr;
  ASSERT_EQ(root->QueryInterface(IID_QORIPGMVirtual, &pgm), S_OK);
  ASSERT_NE(pgm, nullptr);
  EXPECT_NE(pgm, root);
  EXPECT_EQ(pgm->GetItfMetaClass(), QORIPGMVirtualImpl::QORIPGMVirtual_MetaClass());
  // One reference is the caller's and one is held by pgm, which sits after root in the chain.
  // Nobody but the caller holds pgm.
  EXPECT_EQ(Count(root), 2u);
  EXPECT_EQ(Count(pgm), 1u);
  EXPECT_EQ(pgm->GetInternalData().GetPreviousItf(), root);
  EXPECT_EQ(root->GetInternalData().GetNextItf(), pgm);

  // Asking either for an interface the chain has finds it.
  QORZULVirtualItf* again = nullptr;
  EXPECT_EQ(pgm->QueryInterface(IID_QORIZULVirtual, &again), S_OK);
  EXPECT_EQ(again, root);
  // Each successful query added a reference, given back at once so that the counts checked at the
  // end still hold.
  again->Release();
  EXPECT_EQ(root->QueryInterface(IID_QORIPGMVirtual, &again), S_OK);
  EXPECT_EQ(again, pgm);
  again->Release();
  for (QORZULVirtualItf* from : {root, pgm}) {
    QORZULVirtualItf* unknown = nullptr;
    EXPECT_EQ(from->QueryInterface(kUnknown, &unknown), S_OK);
    // Both ends must answer with the same pointer, so comparing these answers tells whether two
    // interfaces belong to one object.
    EXPECT_EQ(unknown, root);
    unknown->Release();
  }
  // Starting from a non-null pointer shows that a failed query clears its output.
  QORZULVirtualItf* none = root;
  EXPECT_EQ(pgm->QueryInterface(kNobody, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(QORZULItfProtectedServices::QueryInterface(&object, kNobody, QORZULItfDestr_KeepObject), nullptr);
  // The identifier has no interface either, so this result shows that the null output is reported
  // ahead of the failed search.
  EXPECT_EQ(pgm->QueryInterface(kNobody, nullptr), E_INVALIDARG);

  // The tail goes first and lets go of the root.
  EXPECT_EQ(pgm->Release(), 0u);
  EXPECT_EQ(Count(root), 1u);
  EXPECT_EQ(root->GetInternalData().GetNextItf(), nullptr);
  EXPECT_EQ(root->Release(), 0u);
  EXPECT_EQ(QORZULItfInternalData::GetFirstItf(&object), nullptr);
}

TEST(KernelInterfaces, TheHandledObjectIsDeletedOnceWhenTheLastInterfaceGoes) {
  // The counter is shared by the file and starts again from zero here.
  g_deleted = 0;
  auto* object = new Counted;
  // With this behavior the chain takes over the object, so the test never deletes it itself.
  QORZULVirtualItf* root = QORZULItfProtectedServices::QueryInterface(object, IID_QORIZULVirtual, QORZULItfDestr_DeleteObject);
  QORZULVirtualItf* pgm = nullptr;
  ASSERT_EQ(root->QueryInterface(IID_QORIPGMVirtual, &pgm), S_OK);
  // The root stays: the linked interface holds it.
  EXPECT_EQ(root->Release(), 1u);
  EXPECT_EQ(g_deleted, 0);
  // Releasing pgm sets off the rest: its count reaches 0, its hold on root goes, root also reaches
  // 0, and the object is deleted with it, once.
  EXPECT_EQ(pgm->Release(), 0u);
  EXPECT_EQ(g_deleted, 1);

  // Kept objects are not deleted.
  Counted kept;
  QORZULVirtualItf* k = QORZULItfProtectedServices::QueryInterface(&kept, IID_QORIPGMVirtual, QORZULItfDestr_KeepObject);
  ASSERT_NE(k, nullptr);
  k->Release();
  // The count is read while kept is still in scope. Its own destructor adds one only when the test
  // ends.
  EXPECT_EQ(g_deleted, 1);
}

TEST(KernelInterfaces, AStaleEntryOfAnotherKindOfObjectIsDropped) {
  // Both objects are built in this one buffer, so they have the same address, and the table finds
  // entries by address.
  alignas(OtherKind) unsigned char storage[sizeof(OtherKind) + sizeof(QORZULVirtual)];
  auto* dead = new (storage) QORZULVirtual;
  QORZULVirtualItf* orphan = QORZULItfProtectedServices::QueryInterface(dead, IID_QORIZULVirtual, QORZULItfDestr_KeepObject);
  ASSERT_NE(orphan, nullptr);
  // The object ends while orphan still exists, so its entry is left behind. The size is read after
  // this point to show that the lookup below, and not the destructor, removes the entry.
  dead->~QORZULVirtual();
  const int size = QORZULItfInternalData::GetTableSize();
  auto* other = new (storage) OtherKind;
  EXPECT_EQ(QORZULItfInternalData::GetFirstItf(other), nullptr);
  EXPECT_EQ(QORZULItfInternalData::GetTableSize(), size - 1);
  // The orphan chain ends without touching the new object's entry.
  orphan->Release();
  EXPECT_EQ(QORZULItfInternalData::GetTableSize(), size - 1);
  // An object built by placement new in a local buffer is ended by an explicit destructor call,
  // never by delete.
  other->~OtherKind();
}

TEST(KernelInterfaces, InterfaceMetaClassesAreFoundOnTheClassBeforeItsParents) {
  QORZULVirtualMetaClass derived(QORZULVirtual::QORZULVirtual_MetaClass());
  // The interface is listed on derived only, so the root class keeps its own answers. It is
  // declared after derived and therefore destroyed before it.
  QORZULItfMetaClass special(kNobody, QORIZULVirtualImpl::QORIZULVirtual_MetaClass(), derived,
                             &QORIZULVirtualImpl::MakeRootItf, &QORIZULVirtualImpl::MakeLinkedItf);
  EXPECT_EQ(QORZULItfInternalData::GetItfMetaClass(&derived, kNobody), &special);
  // Its parent interface answers before the parent class is searched.
  EXPECT_EQ(QORZULItfInternalData::GetItfMetaClass(&derived, IID_QORIZULVirtual), &special);
  // Neither special nor its parent interface has this identifier, so the search goes on to the
  // parent class.
  EXPECT_EQ(QORZULItfInternalData::GetItfMetaClass(&derived, IID_QORIPGMVirtual),
            QORIPGMVirtualImpl::QORIPGMVirtual_MetaClass());
  // By value as well as by address.
  const IID copy = IID_QORIPGMVirtual;
  EXPECT_EQ(QORZULItfInternalData::GetItfMetaClass(QORZULVirtual::QORZULVirtual_MetaClass(), copy),
            QORIPGMVirtualImpl::QORIPGMVirtual_MetaClass());
  EXPECT_EQ(QORZULItfInternalData::GetItfMetaClass(nullptr, IID_QORIZULVirtual), nullptr);
  EXPECT_EQ(QORZULItfInternalData::GetItfMetaClass(&OtherMeta(), IID_QORIZULVirtual), nullptr);
}

TEST(KernelInterfaces, TheModuleRegistersTheLibrarysHostInterfacesAtLoad) {
  // The number is exact, so registering one more or one fewer interface at load changes it.
  EXPECT_EQ(QORZULKernelModule()->GetRegisteredCount(), 6);
  QORMetaClass* content = QORFillDictionary::Find(IID_QORDUFCoreIContent);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content, QORDUFCoreIContent::MetaObject());
  EXPECT_STREQ(QORDUFCoreIContent::ClassName(), "QORDUFCoreIContent");
  // Comparing addresses shows that ClassId gives the global identifier itself and not a copy.
  EXPECT_EQ(&QORDUFCoreIContent::ClassId(), &IID_QORDUFCoreIContent);
  EXPECT_EQ(content->GetParent(), QORBaseUnknown::MetaObject());
  EXPECT_EQ(QORFillDictionary::Find(IID_QORDUFCoreIDomain), QORDUFCoreIDomain::MetaObject());
  EXPECT_STREQ(QORDUFCoreIDomain::ClassName(), "QORDUFCoreIDomain");
  EXPECT_EQ(QORDUFCoreIContent_Registration(), QORZULKernelModule());
  // A host object without the interface casts to an empty holder.
  QORBaseUnknown* plain = new QORBaseUnknown;
  QORDUFCoreIDomain_var domain(plain);
  EXPECT_EQ(domain.Get(), nullptr);
  plain->Release();
}

TEST(KernelInterfaces, UnderTheMemoryCheckerTheTableHidesItsEntries) {
  qortest::HostOptions hidden;
  // The variable goes to the child process only. The two runs must differ in the hidden figure, 1
  // against 0, while both still find the entry.
  hidden.env["ReplayPurify"] = "1";
  qortest::HostResult r = qortest::RunHost("kernel_itf_table_words", {}, hidden);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("hidden 1 found 1"), std::string::npos) << r.out;
  r = qortest::RunHost("kernel_itf_table_words");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("hidden 0 found 1"), std::string::npos) << r.out;
}

}  // namespace
