// The out-of-memory error, built in a static area of 12 objects: the failing
// thread must not need the allocator that just failed.
#include "kernel/memory/QORZULNoMoreMemoryError.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>
#include <string>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORMathInNoMoreMemory.h"
#include "QORMathematics/QORPEVMEM.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "platform/hostsys/QORMetaObjectDefine.h"

namespace {

constexpr uint16_t kSlots = 12;

// Workers of a parallel run may fail and release at the same time: a spin
// lock keeps the carved count and the free list whole without allocating.
struct Area {
  alignas(QORMathInNoMoreMemory) unsigned char slots[kSlots][sizeof(QORMathInNoMoreMemory)];
  void* freeList;
  uint16_t carved;
  uint16_t freeCount;
  std::atomic_flag busy;
};
constinit Area g_area{};

class AreaLock {
 public:
  AreaLock() {
    while (g_area.busy.test_and_set(std::memory_order_acquire)) g_area.busy.wait(true, std::memory_order_relaxed);
  }
  ~AreaLock() {
    g_area.busy.clear(std::memory_order_release);
    g_area.busy.notify_one();
  }
};

void* TakeSlot() {
  AreaLock lock;
  if (void* head = g_area.freeList) {
    g_area.freeList = *static_cast<void**>(head);
    --g_area.freeCount;
    return head;
  }
  if (g_area.carved < kSlots) return g_area.slots[g_area.carved++];
  return nullptr;
}

void GiveSlot(void* slot) {
  AreaLock lock;
  *static_cast<void**>(slot) = g_area.freeList;
  g_area.freeList = slot;
  // Every carved slot free: the area starts over from its first slot.
  if (++g_area.freeCount == g_area.carved) {
    g_area.freeList = nullptr;
    g_area.freeCount = 0;
    g_area.carved = 0;
  }
}

// First failure of the process: a notice in the pool log, when one is kept.
// Best effort: the log may need memory that is not there.
void LogFirstFailure(uint64_t bytes) noexcept {
  try {
    const char* name = QORPEVMEM::GetAvailableLog(QORZULEventGarbage_EndOfProcess);
    if (!name) return;
    qor::kernel::Upward().fileIO();
    std::ofstream f(name, std::ios::app);
    if (!f) return;
    f << "<** QORZULNoMoreMemory of " << reinterpret_cast<void*>(static_cast<uintptr_t>(bytes)) << " bytes." << std::endl;
    qor::kernel::Upward().dumpMemory(f, 11);
    f.flush();
  } catch (...) {
  }
}

}  // namespace

QOR_DEFINE_META_OBJECT(QORMathInNoMoreMemory, QORMathInError::MetaObject(), "Mathematics")

namespace {
constexpr const char* kMsgId = "MathInNoMoreMemory_ERR_106";
}

// The message identifier is answered by GetMsgId rather than held as a text
// of the base, which would be a heap block; the catalogue name is short
// enough to be held in place.
QORMathInNoMoreMemory::QORMathInNoMoreMemory() : QORMathInError(nullptr, "QORMathematics") { _File[0] = 0; }

const char* QORMathInNoMoreMemory::GetMsgId() const { return kMsgId; }

const char* QORMathInNoMoreMemory::GetSourceFileName() const { return _HasFile ? _File : nullptr; }

void QORMathInNoMoreMemory::SetSourceFileName(const char* file) {
  _HasFile = file != nullptr;
  std::snprintf(_File, sizeof _File, "%s", file ? file : "");
}

std::string QORMathInNoMoreMemory::GetNLSSource() const {
  if (!_HasFile) return std::string();
  return std::string(_File) + " line " + std::to_string(GetSourceLineNumber());
}

QORMathInNoMoreMemory::~QORMathInNoMoreMemory() { ++QORGeoAbendInfo::_NoMoreMemory.released; }

void QORMathInNoMoreMemory::operator delete(void* object, void*) noexcept { GiveSlot(object); }
void QORMathInNoMoreMemory::operator delete(void* object) noexcept {
  if (object) GiveSlot(object);
}

uint16_t QORMathInNoMoreMemory::CarvedSlots() {
  AreaLock lock;
  return g_area.carved;
}
uint16_t QORMathInNoMoreMemory::FreeSlots() {
  AreaLock lock;
  return g_area.freeCount;
}

QORError* QORZULNoMoreMemoryError(uint64_t bytes) {
  qor::kernel::Upward().quota();
  if (qor::memory::SessionFlag(qor::memory::kFlagMemoryChecker)) (void)::operator new(8);  // kept for the checker
  void* slot = TakeSlot();
  if (!slot) return nullptr;
  QORMathInNoMoreMemory* e;
  try {
    e = new (slot) QORMathInNoMoreMemory();
  } catch (...) {
    return nullptr;  // the placement delete gave the slot back
  }
  try {
    ZULTkCompatCtx ctx;
    try {
      QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary();
      auto& mem = QORGeoAbendInfo::_NoMoreMemory;
      ++mem.detected;
      if (mem.smallest == 0 || bytes < mem.smallest) mem.smallest = bytes;
      char text[24];
      std::snprintf(text, sizeof text, "%" PRIu64, bytes);
      const char* params[] = {text};
      e->SetNLSRequestParams(1, params);
      e->SetNLSDiagnosticParams(1, params);
    } catch (QORError::ThrowSmartPtr& caught) {
      Flush(QORXHContextCxx::CatchBlockProlog(&ctx, 0, caught));
    } catch (const std::bad_alloc&) {
      // the error goes out without its parameters
    }
  } catch (QORError::ThrowSmartPtr& caught) {
    e->Release();
    ZULTkCompatCtx::Rethrow(caught);
  }
  static std::once_flag logged;
  std::call_once(logged, LogFirstFailure, bytes);
  return e;
}

QORError* QORZULReserveNoMoreMemoryError() {
  // Made once, in static storage, and never released: its first reference
  // is kept. Every raiser that gets it shares it as it stands.
  alignas(QORMathInNoMoreMemory) static unsigned char storage[sizeof(QORMathInNoMoreMemory)];
  static QORMathInNoMoreMemory* reserve = []() -> QORMathInNoMoreMemory* {
    try {
      return ::new (storage) QORMathInNoMoreMemory();
    } catch (...) {
      return nullptr;
    }
  }();
  if (reserve) reserve->AddRef();
  return reserve;
}

void QORZULPrepareNoMoreMemoryError() {
  QORMathInNoMoreMemory::MetaObject();
  QORMathIntError::MetaObject();
}

bool QORZULIsANoMoreMemoryError(QORError* error) {
  return error && error->IsAKindOf("QORMathInNoMoreMemory");
}
