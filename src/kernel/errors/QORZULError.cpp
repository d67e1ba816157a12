// The kernel error classes: built under the error lock, recorded, counted and
// dumped before every throw.
#include "QORMathematics/QORZULError.h"

#include <ostream>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORMathJQT.h"
#include "kernel/errors/QORZULErrorLog.h"
#include "kernel/errors/QORZULErrorRecord.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW(QORZULInputError, "TEMP")
QORZUL_DEFINE_POOLED_NEW(QORZULInternalError, "TEMP")

namespace {

using qor::errors::RecordCreation;

// NLS lists travel only with 1 to 4 texts.
void PassNLS(QORError& to, void (QORError::*set)(int, const char* const*), const std::vector<std::string>& list) {
  if (list.empty() || list.size() > 4) return;
  const char* texts[4];
  for (std::size_t i = 0; i < list.size(); ++i) texts[i] = list[i].c_str();
  (to.*set)(static_cast<int>(list.size()), texts);
}

void CopyZULErrParams(QORError& to, const QORError& from) {
  const QORErrParams& p = from.GetErrParams();
  QORErrParams& q = to.GetErrParams();
  q.Set(p.GetIntCount(), p.GetInts());
  q.Set(p.GetDoubleCount(), p.GetDoubles());
  // Set copies the texts, so the strings are the target's own.
  q.Set(p.GetStringCount(), p.GetStrings());
  if (!from.GetNLSParameters().empty()) {
    PassNLS(to, &QORError::SetNLSParameters, from.GetNLSParameters());
  } else {
    PassNLS(to, &QORError::SetNLSRequestParams, from.GetNLSRequestParams());
    PassNLS(to, &QORError::SetNLSDiagnosticParams, from.GetNLSDiagnosticParams());
    PassNLS(to, &QORError::SetNLSAdviceParams, from.GetNLSAdviceParams());
  }
}

// kind 1: input error, kind 2: internal error.
void KernelOnBeforeThrow(QORError* self, int kind, const char* file, int line) {
  QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary();
  QORGeoAbendInfo::_ZULError.thrown.fetch_add(1);
  if (std::ostream* os = QORMathJQT::MayBeHelpFull())
    QORZULDumpThrow(file, line, os, self);
  else
    qorzulthrow();
  if (QORZULIsANoMoreMemoryError(self)) return;
  if (QORZULErrorLog* log = QORZULErrorLog::Get()) {
    if (kind == 1) {
      // The clone of an input error is not recorded as a creation.
      qor::errors::SuspendRecording suspend;
      log->Log("Throw", self);
    } else {
      log->Log("Throw", self);
    }
  }
  if (kind == 1 && QORZULIsInterruptError(self)) qorzulinterrupt();
}

}  // namespace

// The host part of every kernel error is built under the error lock: a
// delegating constructor holds it in a temporary that outlives the base
// constructor, also when that throws, and is gone before recording.
struct QORZULInputError::Locked : qor::errors::ErrorLockHold {};
struct QORZULInternalError::Locked : qor::errors::ErrorLockHold {};

// ---- QORZULInputError

QORZULInputError::QORZULInputError(Locked&&, uint32_t id) : QORInputError(id) {}
QORZULInputError::QORZULInputError(Locked&&, uint32_t id, const char* msgId, const char* catalog)
    : QORInputError(id, msgId, catalog) {}
QORZULInputError::QORZULInputError(Locked&&, const QORZULInputError& o) : QORInputError(o) {}

QORZULInputError::QORZULInputError(uint32_t id) : QORZULInputError(Locked{}, id) { RecordCreation(this); }
QORZULInputError::QORZULInputError(uint32_t id, const char* msgId, const char* catalog)
    : QORZULInputError(Locked{}, id, msgId, catalog) {
  RecordCreation(this);
}
QORZULInputError::QORZULInputError(const char* msgId, const char* catalog)
    : QORZULInputError(Locked{}, 0u, msgId, catalog) {
  RecordCreation(this);
}
QORZULInputError::QORZULInputError(const QORZULInputError& o) : QORZULInputError(Locked{}, o) {
  RecordCreation(this);
}

QORZULInputError::~QORZULInputError() { qor::errors::RecordRelease(this); }

QORMetaClass* QORZULInputError::MetaObject() {
  static QORMetaClass* meta = [] {
    kob::internal::om_guard g;
    return kob::internal::fct_RetrieveMetaObject("QORZULInputError", 1, QORInputError::MetaObject(), "QORNull",
                                                 "Mathematics", sizeof(QORZULInputError));
  }();
  return meta;
}
QORMetaClass* QORZULInputError::GetMetaObject() const { return MetaObject(); }
const char* QORZULInputError::IsA() const { return ClassName(); }
int QORZULInputError::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name); }
const IID& QORZULInputError::ClassId() { return MetaObject()->GetClassId(); }
const char* QORZULInputError::ClassName() { return MetaObject()->GetName(); }

void QORZULInputError::DefineZULErrParams(const QORZULInputError& from) { CopyZULErrParams(*this, from); }
void QORZULInputError::DefineZULErrParams(const QORZULInternalError& from) { CopyZULErrParams(*this, from); }

void QORZULInputError::OnBeforeThrow(const char* file, int line) { KernelOnBeforeThrow(this, 1, file, line); }

// ---- QORZULInternalError

QORZULInternalError::QORZULInternalError(Locked&&, uint32_t id) : QORInternalError(id) {}
QORZULInternalError::QORZULInternalError(Locked&&, uint32_t id, const char* msgId, const char* catalog)
    : QORInternalError(id, msgId, catalog) {}
QORZULInternalError::QORZULInternalError(Locked&&, const QORZULInternalError& o) : QORInternalError(o) {}

QORZULInternalError::QORZULInternalError(uint32_t id) : QORZULInternalError(Locked{}, id) { RecordCreation(this); }
QORZULInternalError::QORZULInternalError(uint32_t id, const char* msgId, const char* catalog)
    : QORZULInternalError(Locked{}, id, msgId, catalog) {
  RecordCreation(this);
}
QORZULInternalError::QORZULInternalError(const char* msgId, const char* catalog)
    : QORZULInternalError(Locked{}, 0u, msgId, catalog) {
  RecordCreation(this);
}
QORZULInternalError::QORZULInternalError(const QORZULInternalError& o) : QORZULInternalError(Locked{}, o) {
  RecordCreation(this);
}

QORZULInternalError::~QORZULInternalError() { qor::errors::RecordRelease(this); }

QORMetaClass* QORZULInternalError::MetaObject() {
  static QORMetaClass* meta = [] {
    kob::internal::om_guard g;
    return kob::internal::fct_RetrieveMetaObject("QORZULInternalError", 1, QORInternalError::MetaObject(),
                                                 "QORNull", "Mathematics", sizeof(QORZULInternalError));
  }();
  return meta;
}
QORMetaClass* QORZULInternalError::GetMetaObject() const { return MetaObject(); }
const char* QORZULInternalError::IsA() const { return ClassName(); }
int QORZULInternalError::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name); }
const IID& QORZULInternalError::ClassId() { return MetaObject()->GetClassId(); }
const char* QORZULInternalError::ClassName() { return MetaObject()->GetName(); }

void QORZULInternalError::DefineZULErrParams(const QORZULInputError& from) { CopyZULErrParams(*this, from); }
void QORZULInternalError::DefineZULErrParams(const QORZULInternalError& from) { CopyZULErrParams(*this, from); }

void QORZULInternalError::OnBeforeThrow(const char* file, int line) { KernelOnBeforeThrow(this, 2, file, line); }
