/*
 * Gives the adapter and builder classes their out-of-line members and hands out one process-wide
 * builder, whose CreateItself makes nothing and returns null.
 */
#include "QORMathematics/QORZULObjectBuilder.h"

#include "QORMathematics/QORGMAdapter.h"
#include "QORMathematics/QORUnicodeString.h"
#include "platform/hostsys/QORMetaObjectDefine.h"

QORGMAdapter::~QORGMAdapter() = default;

HRESULT QORGMAdapter::GetShortName(QORUnicodeString&) const { return S_FALSE; }

QORZULObjectBuilder::~QORZULObjectBuilder() = default;

QORZULObjectBuilder& QORZULObjectBuilder::GetSingleton() {
  struct Made : QORZULObjectBuilder {};
  // Built on the first call; threads that arrive meanwhile wait for it.
  static Made singleton;
  return singleton;
}

QOR_DEFINE_META_OBJECT(QORZULObjectBuilder, QORBaseUnknown::MetaObject(), "Mathematics")
QORBaseUnknown* QORZULObjectBuilder::CreateItself() { return nullptr; }

extern "C" int QORSDK_QORMathematics_IsPresent(void) { return 1; }
