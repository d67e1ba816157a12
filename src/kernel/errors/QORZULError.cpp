// The kernel error classes: built under the error lock, recorded, counted and
// dumped before every throw.
#include "QORMathematics/QORZULError.h"

#include <ostream>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "kernel/errors/QORZULErrorLog.h"
#include "kernel/errors/QORZULErrorRecord.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "platform/hostsys/QORMetaObjectDefine.h"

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
  if (std::ostream* os = qor::kernel::Upward().harnessStream())
    QORZULDumpThrow(file, line, os, self);
  else
    qor::kernel::Upward().thrown();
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
  if (kind == 1 && QORZULIsInterruptError(self)) qor::kernel::Upward().interrupted();
}

}  // namespace

// The host part of every kernel error is built under the error lock: a
// delegating constructor holds it in a temporary that outlives the base
// constructor, also when that throws, and is gone before recording.
#define QORZUL_DEFINE_KERNEL_ERROR(Class, HostBase, Kind)                                              \
  QORZUL_DEFINE_POOLED_NEW(Class, "TEMP")                                                              \
  struct Class::Locked : qor::errors::ErrorLockHold {};                                                \
  Class::Class(Locked&&, uint32_t id, const char* msgId, const char* catalog)                          \
      : HostBase(id, msgId, catalog) {}                                                                \
  Class::Class(Locked&&, const Class& o) : HostBase(o) {}                                              \
  Class::Class(uint32_t id) : Class(Locked{}, id, nullptr, nullptr) { RecordCreation(this); }          \
  Class::Class(uint32_t id, const char* msgId, const char* catalog) : Class(Locked{}, id, msgId, catalog) { \
    RecordCreation(this);                                                                              \
  }                                                                                                    \
  Class::Class(const char* msgId, const char* catalog) : Class(Locked{}, 0u, msgId, catalog) {         \
    RecordCreation(this);                                                                              \
  }                                                                                                    \
  Class::Class(const Class& o) : Class(Locked{}, o) { RecordCreation(this); }                          \
  Class::~Class() { qor::errors::RecordRelease(this); }                                                \
  QOR_DEFINE_META_OBJECT(Class, HostBase::MetaObject(), "Mathematics")                                 \
  void Class::DefineZULErrParams(const QORZULInputError& from) { CopyZULErrParams(*this, from); }      \
  void Class::DefineZULErrParams(const QORZULInternalError& from) { CopyZULErrParams(*this, from); }   \
  void Class::OnBeforeThrow(const char* file, int line) { KernelOnBeforeThrow(this, Kind, file, line); }

QORZUL_DEFINE_KERNEL_ERROR(QORZULInputError, QORInputError, 1)
QORZUL_DEFINE_KERNEL_ERROR(QORZULInternalError, QORInternalError, 2)
