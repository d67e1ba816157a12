#include "kernel/errors/QORZULErrorRecord.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/hostsys/QORGetEnv.h"

namespace qor::errors {
namespace {

// One record per thread slot. The lists are kept in step: position p of each
// describes the same error.
struct alignas(64) CreationRecord {
  std::vector<int32_t> numbers;
  std::vector<int32_t> roots;
  std::vector<QORError*> errors;
  uint32_t suspended = 0;
  uint32_t nested = 0;
  // Threads outside a parallel run share slot 0: the mutex keeps them from
  // tearing the lists.
  std::mutex guard;

  bool HasRoom() const {
    return numbers.size() < numbers.capacity() && roots.size() < roots.capacity() &&
           errors.size() < errors.capacity();
  }
  // Room for one more error, taken while memory is there to take.
  void KeepRoom() noexcept {
    if (HasRoom()) return;
    try {
      const std::size_t more = 2 * errors.size() + 16;
      numbers.reserve(more);
      roots.reserve(more);
      errors.reserve(more);
    } catch (const std::bad_alloc&) {
    }
  }
  bool Consistent() const { return numbers.size() == roots.size() && roots.size() == errors.size(); }
  void Empty() {
    numbers.clear();
    roots.clear();
    errors.clear();
  }
  // Position of the error, searched newest first; -1 when absent.
  long Find(QORError* e) const {
    for (std::size_t i = errors.size(); i-- > 0;)
      if (errors[i] == e) return static_cast<long>(i);
    return -1;
  }
  // The same, after emptying lists that disagree in size (the error is then
  // not found). The guard is held by the caller.
  long Locate(QORError* e) {
    if (!Consistent()) {
      Empty();
      return -1;
    }
    return Find(e);
  }
};

// One record per possible thread index.
constexpr std::size_t kSlots = zul::kMaxThreadRecords;

// Static storage, never freed: the out-of-memory error is recorded too, so
// making the table must not need the heap that just ran out.
alignas(CreationRecord) unsigned char g_recordStorage[kSlots][sizeof(CreationRecord)];

CreationRecord* Records() {
  static CreationRecord* table = [] {
    auto* t = reinterpret_cast<CreationRecord*>(g_recordStorage);
    for (std::size_t i = 0; i < kSlots; ++i) new (&t[i]) CreationRecord();
    return t;
  }();
  return table;
}

// Slot of the calling thread: its thread index during a parallel run, else 0.
std::size_t CurrentSlot() {
  std::size_t s = zul::ThreadId::CurrentSlot();
  return s < kSlots ? s : 0;
}

CreationRecord& Current() { return Records()[CurrentSlot()]; }

struct Settings {
  int stackDepth = 0;
  bool keepRecord = false;
  bool logAbend = false;
};

const Settings& TheSettings() {
  static const Settings s = [] {
    Settings r;
    r.stackDepth = ParseCreationStackDepth(QORGetEnv("QORZULErrorCreationStackDepth"));
    r.keepRecord = QORGetEnv("QORZULErrorCreationKeepRecord") != nullptr;
    const char* t = QORGetEnv("qorzulthrow");
    r.logAbend = t && std::strcmp(t, "QORSysLogAbend") == 0;
    return r;
  }();
  return s;
}

std::atomic<int32_t> g_secured{0}, g_unsecured{0};

}  // namespace

void LoadStep() {
  ErrorLock();
  CreationRecord* records = Records();
  for (std::size_t i = 0; i < kSlots; ++i) records[i].KeepRoom();
  TheSettings();
  QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary();
  QORZULPrepareNoMoreMemoryError();
}

int ParseCreationStackDepth(const char* v) {
  if (!v) return 0;
  errno = 0;
  char* end = nullptr;
  const long d = std::strtol(v, &end, 10);
  if (end == v || d <= 0) return 0;
  // Bounded: a huge depth would make every creation walk huge stacks; a value
  // past the range of a long is just as large.
  if (errno == ERANGE || d > 256) return 256;
  return static_cast<int>(d);
}

std::recursive_mutex& ErrorLock() {
  // Never destroyed: errors may still be built and dumped during unload. In
  // static storage: the out-of-memory error takes it too.
  alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
  static std::recursive_mutex* lock = new (storage) std::recursive_mutex;
  return *lock;
}

void RecordCreation(QORError* error) {
  int32_t n = QORGeoAbendInfo::_ZULError.created.fetch_add(1) + 1;
  {
    CreationRecord& r = Current();
    std::lock_guard<std::mutex> g(r.guard);
    if (!r.Consistent()) r.Empty();
    int32_t root = r.roots.empty() ? n : r.roots.front();
    if (!r.suspended) {
      // Room is kept ahead, so that the out-of-memory error finds it; when
      // none can be had the error goes unrecorded rather than thrown away.
      r.KeepRoom();
      if (r.HasRoom()) {
        r.numbers.push_back(n);
        r.roots.push_back(root);
        r.errors.push_back(error);
        if (root != n) ++r.nested;
        r.KeepRoom();
      }
    }
  }
  qor::kernel::Upward().error();
  const Settings& s = TheSettings();
  if (s.stackDepth > 0) qor::kernel::Upward().creationStack(s.stackDepth);
  if (s.keepRecord) qor::kernel::Upward().keepWritingRecord();
  qor::kernel::Upward().referenceErrorBreakPoint(reinterpret_cast<void*>(1), 0);
  QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary();
}

void RecordRelease(QORError* error) {
  qor::kernel::Upward().referenceErrorBreakPoint(nullptr, 0);
  qor::kernel::Upward().flushed();
  auto removeFrom = [error](CreationRecord& r) {
    std::lock_guard<std::mutex> g(r.guard);
    long p = r.Locate(error);
    if (p < 0) return false;
    r.numbers.erase(r.numbers.begin() + p);
    r.roots.erase(r.roots.begin() + p);
    r.errors.erase(r.errors.begin() + p);
    return true;
  };
  // An error kept by another slot (a worker's error handed to the caller)
  // is removed there too, so no stale entry outlives its object.
  std::size_t own = CurrentSlot();
  if (!removeFrom(Records()[own]))
    for (std::size_t i = 0; i < kSlots; ++i)
      if (i != own && removeFrom(Records()[i])) break;
  QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary();
  QORGeoAbendInfo::_ZULError.released.fetch_add(1);
}

bool FindInRecord(QORError* error, int32_t* number, int32_t* root) {
  CreationRecord& r = Current();
  std::lock_guard<std::mutex> g(r.guard);
  long p = r.Locate(error);
  if (p < 0) return false;
  if (number) *number = r.numbers[p];
  if (root) *root = r.roots[p];
  return true;
}

bool RecordedInAnySlot(QORError* error) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    CreationRecord& r = Records()[i];
    std::lock_guard<std::mutex> g(r.guard);
    if (r.Find(error) >= 0) return true;
  }
  return false;
}

uint32_t NestedCount() {
  CreationRecord& r = Current();
  std::lock_guard<std::mutex> g(r.guard);
  return r.nested;
}

SuspendRecording::SuspendRecording() {
  CreationRecord& r = Current();
  std::lock_guard<std::mutex> g(r.guard);
  _Saved = r.suspended;
  r.suspended = 1;
}

SuspendRecording::~SuspendRecording() {
  CreationRecord& r = Current();
  std::lock_guard<std::mutex> g(r.guard);
  r.suspended = _Saved;
}

bool ThrowLogsAbend() { return TheSettings().logAbend; }

int32_t CatchCount(bool secured, bool increment) {
  std::atomic<int32_t>& c = secured ? g_secured : g_unsecured;
  return increment ? c.fetch_add(1) + 1 : c.load();
}

}  // namespace qor::errors
