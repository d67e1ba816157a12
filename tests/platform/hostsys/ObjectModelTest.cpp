// The host object model: meta objects, the interface dictionary and module
// registration.
#include <gtest/gtest.h>

#include "QORMathematics/QORBaseUnknown.h"

namespace {

const IID kProbe = {0x74A9C6A4, 0xF854, 0x43CA, {0xB0, 0x03, 0xDD, 0x9F, 0x08, 0x09, 0x26, 0x89}};
// Raised by RegisterProbe on each run, so a test can tell one run from two.
int g_registered = 0;

// The guard is a local, so it lives until the return and spans both steps: making the interface's
// meta object and then the epilog that takes it with the same module and identifier.
void* RegisterProbe() {
  kob::internal::om_guard g;
  QORMetaClass* m = kob::internal::fct_InitMetaObjectItf(kProbe, QORBaseUnknown::MetaObject(), "QORProbeItf",
                                                         "Mathematics");
  kob::internal::fct_InitMetaObjectItfEpilog(m, "Mathematics", kProbe);
  ++g_registered;
  return nullptr;
}

TEST(ObjectModel, ModulesRunTheirRegistrationFunctionsOnce) {
  // The table holds null entries around the one function; the leading null lies inside the range
  // and must be passed over, not called or counted.
  static const QOROMRegisterFn table[] = {nullptr, &RegisterProbe, nullptr};
  QOROMModule module(QOROMModuleInfo{&table[0], &table[2]});
  EXPECT_EQ(module.GetRegisteredCount(), 1);
  EXPECT_EQ(g_registered, 1);
  QORMetaClass* m = QORFillDictionary::Find(kProbe);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->GetName(), "QORProbeItf");
  EXPECT_EQ(m->GetClassId(), kProbe);
  EXPECT_EQ(m->GetKind(), 2);
  EXPECT_TRUE(m->IsAKindOf("QORBaseUnknown"));
  // The same name gives the same meta object.
  EXPECT_EQ(kob::internal::fct_InitMetaObjectItf(kProbe, nullptr, "QORProbeItf", "Mathematics"), m);
  const IID unknown = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
  EXPECT_EQ(QORFillDictionary::Find(unknown), nullptr);
}

TEST(ObjectModel, ClassMetaObjectsAreMadeOncePerNameWithAStableIdentifier) {
  // The second call passes no parent and still gets the first object, so the name alone finds an
  // existing class.
  QORMetaClass* a = kob::internal::fct_RetrieveMetaObject("QORProbeClass", 1, QORBaseUnknown::MetaObject(), "QORNull",
                                                          "Mathematics", 24);
  QORMetaClass* b = kob::internal::fct_RetrieveMetaObject("QORProbeClass", 1, nullptr, "QORNull", "Mathematics", 24);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetSize(), 24u);
  EXPECT_FALSE(a->GetClassId() == QORBaseUnknown::ClassId());
  EXPECT_EQ(a->IsAKindOf(nullptr), 0);
}

struct Probe : QORBaseUnknown {};

// The counts run as follows: new gives 1, the first query 2, the failed query adds nothing, the
// query by name gives 3, and v and w bring it to 5. CastTo adds one that the test releases itself.
// Leaving the block drops v and w, so 3 remain for the three closing releases.
TEST(ObjectModel, HostObjectsCountReferencesAndAnswerQueries) {
  Probe* p = new Probe;
  void* out = nullptr;
  EXPECT_EQ(p->QueryInterface(QORBaseUnknown::ClassId(), &out), S_OK);
  EXPECT_EQ(out, p);
  EXPECT_EQ(p->GetRefCount(), 2u);
  EXPECT_EQ(p->QueryInterface(kProbe, &out), E_NOINTERFACE);
  // A failed query overwrites the pointer left by the earlier success, so no caller can go on with
  // an old one.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(p->QueryInterface("QORBaseUnknown", &out), S_OK);
  {
    QORBaseUnknown_var v(p);
    QORBaseUnknown_var w;
    w = v;
    EXPECT_EQ(p->GetRefCount(), 5u);
    QORBaseUnknown* cast = QORBaseUnknown_var::CastTo(p, QORBaseUnknown::ClassId());
    EXPECT_EQ(cast, p);
    cast->Release();
  }
  EXPECT_EQ(p->Release(), 2u);
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_EQ(QORBaseUnknown_var::CastTo(nullptr, kProbe), nullptr);
}

}  // namespace
