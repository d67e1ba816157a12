#include "QORMathematics/QORZULObjectBuilder.h"

#include "QORMathematics/QORGMAdapter.h"
#include "QORMathematics/QORUnicodeString.h"

QORGMAdapter::~QORGMAdapter() = default;

HRESULT QORGMAdapter::GetShortName(QORUnicodeString&) const { return S_FALSE; }

QORZULObjectBuilder::~QORZULObjectBuilder() = default;

QORZULObjectBuilder& QORZULObjectBuilder::GetSingleton() {
  struct Made : QORZULObjectBuilder {};
  static Made singleton;
  return singleton;
}

QORMetaClass* QORZULObjectBuilder::MetaObject() {
  static QORMetaClass* meta = [] {
    kob::internal::om_guard g;
    return kob::internal::fct_RetrieveMetaObject("QORZULObjectBuilder", 1, QORBaseUnknown::MetaObject(), "QORNull",
                                                 "Mathematics", sizeof(QORZULObjectBuilder));
  }();
  return meta;
}
QORMetaClass* QORZULObjectBuilder::GetMetaObject() const { return MetaObject(); }
const char* QORZULObjectBuilder::IsA() const { return ClassName(); }
int QORZULObjectBuilder::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name); }
const IID& QORZULObjectBuilder::ClassId() { return MetaObject()->GetClassId(); }
const char* QORZULObjectBuilder::ClassName() { return MetaObject()->GetName(); }
QORBaseUnknown* QORZULObjectBuilder::CreateItself() { return nullptr; }

extern "C" int QORSDK_QORMathematics_IsPresent(void) { return 1; }
