/*
 * Prints a line for pooled allocations and releases, and keeps a list of live cells for classes
 * whose name contains the filter text. Both trace calls go through a guard that turns away nested
 * calls on the same thread, takes the lock, and decides from the class name whether to print and
 * whether to list. Loading creates the tracker that these calls need, and unloading detaches it,
 * prints the cells still listed and deletes it. With no filter set, everything is printed but
 * nothing is listed.
 */
#include "kernel/memory/QORZULPoolTrace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/hooks/QORKernelHooks.h"

namespace {

// Entries keep their place; a released one leaves a hole (null address) that
// a later tracked allocation fills.
struct QORZULNewClassArrayFullTracker {
  // The three lists run in parallel: index i describes one cell in each of them.
  std::vector<const void*> addresses;
  std::vector<uint32_t> tags;
  std::vector<int32_t> serials;
  int32_t serial = 0;
  // Number of null addresses in the list, so an allocation searches for a free place only when
  // there is one.
  int32_t holes = 0;
  bool tagMode = false;
  // Trace state of the process.
  int32_t printed = 0;
  // Current tag at the last trace call that stored it; together with pendingTag it shows whether a
  // predicted tag came true.
  uint32_t lastTag = 0;
  uint32_t pendingTag = 0;

  bool SameLengths() const { return tags.size() == addresses.size() && serials.size() == addresses.size(); }
  void FinalDump();
};

QORZULNewClassArrayFullTracker* g_tracker = nullptr;
// The trace is for one-thread debugging runs; the lock only keeps the lists
// whole should a parallel run trace too.
std::mutex g_traceMutex;
// Reading the filter may itself take pooled cells: those are not traced.
thread_local bool t_inTrace = false;

void Choose(const char* name, bool& selected, bool& tracked);

class TraceScope {
 public:
  // Only the outermost scope on a thread sets entered_, so a nested one neither clears the flag
  // early nor tries to lock the mutex its own thread may hold.
  TraceScope() : entered_(!t_inTrace) { t_inTrace = true; }
  ~TraceScope() {
    if (entered_) t_inTrace = false;
  }
  // The tracker, locked, with the class's choice; null when nothing is done.
  QORZULNewClassArrayFullTracker* Enter(std::unique_lock<std::mutex>& lock, const char* name, bool& selected,
                                        bool& tracked) {
    if (!entered_) return nullptr;
    lock.lock();
    // Tested under the lock because unloading clears the pointer under the same lock.
    if (!g_tracker) return nullptr;
    Choose(name, selected, tracked);
    return g_tracker;
  }

 private:
  bool entered_;
};

// The filter is any part of a class name, of any length.
const std::string* Filter() {
  // Read once, on first use; the string is never freed, so the pointer stays valid until the
  // process ends.
  static const std::string* const filter = []() -> const std::string* {
    const char* v = qor::kernel::StringSwitch("QORZULemoryPoolTraceFilter");
    return v ? new std::string(v) : nullptr;
  }();
  return filter;
}

void Choose(const char* name, bool& selected, bool& tracked) {
  const std::string* f = Filter();
  const bool contains = f && name && std::strstr(name, f->c_str()) != nullptr;
  // A null name matches no filter, so with a filter set such a cell is neither printed nor listed.
  selected = !f || contains;
  tracked = contains;
}

void PrintNameAndCell(const char* verb, const char* name, const void* cell) {
  const size_t len = name ? std::strlen(name) : 0;
  // Pads the name to 31 columns: 10 characters get 21 spaces, while 30 or more get a single one.
  const int pad = len >= 30 ? 1 : 31 - (int)len;
  std::printf("%s %s%*s @%p", verb, name ? name : "", pad, "", cell);
}

// Kernel classes ("...ZUL" names) and "QORCX..." classes take the tag after
// the current one.
bool TaggedName(const char* name) {
  if (!name) return false;
  if (std::strncmp(name, "QORCX", 5) == 0) return true;
  const char* zul = std::strstr(name, "ZUL");
  return zul && zul[3] == '\0';
}

void QORZULNewClassArrayFullTracker::FinalDump() {
  int32_t remaining = 0;
  for (const void* a : addresses)
    if (a) ++remaining;
  // tagMode is set by the first tracked allocation, so the heading appears even with 0 remaining
  // once something was tracked.
  if (remaining > 0 || tagMode)
    std::printf(" -----------------------------\nqorzlunew - final dump JQT end -NbRemaining = %d"
                " (use conditional breakpoint in QORZULNewClassArrayFullTrackerBreakPoint())\n",
                remaining);
  const bool withTags = tagMode && SameLengths();
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (!addresses[i]) continue;
    std::printf("qorzlunew remaining Num %d @%p", i < serials.size() ? serials[i] : 0, addresses[i]);
    if (withTags) std::printf(" Tag #%u", tags[i]);
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

extern "C" void QORZULNewClassArrayFullTrackerBreakPoint(int serial) { (void)serial; }

namespace qor::memory {

void TracePoolNew(const char* name, const void* cell) {
  TraceScope scope;
  std::unique_lock<std::mutex> lock(g_traceMutex, std::defer_lock);
  bool selected, tracked;
  QORZULNewClassArrayFullTracker* t = scope.Enter(lock, name, selected, tracked);
  if (!t) return;
  const uint32_t tag = qor::kernel::Upward().currentTag();
  // A tag recorded one ahead of a tag that never came is replaced by the
  // current one.
  if (t->pendingTag != 0 && t->pendingTag == t->lastTag + 1 && tag != t->lastTag && tag != t->lastTag + 1) {
    for (size_t i = 0; i < t->tags.size(); ++i) {
      if (t->tags[i] != t->pendingTag) continue;
      t->tags[i] = tag;
      if (i < t->addresses.size() && t->addresses[i] && selected)
        std::printf("qorzulnew %31s @%p Tag #%u (wrong) replaced by #%u\n", "", t->addresses[i], t->pendingTag, tag);
    }
  }
  if (!selected) {
    t->lastTag = tag;
    return;
  }
  ++t->printed;
  PrintNameAndCell("qorzulnew", name, cell);
  // 0 means no tag, and released entries hold it too, so the replacement above never touches them.
  const uint32_t recorded = tag != 0 && TaggedName(name) ? tag + 1 : 0;
  if (recorded) std::printf(" Tag #%u", recorded);
  std::printf("%5d  \n", t->printed);
  if (!tracked) {
    t->lastTag = tag;
    return;
  }
  t->tagMode = true;
  // A failed allocation has been printed but gets no serial and no entry, since a null address
  // would read as a hole.
  if (!cell) {
    t->pendingTag = recorded;
    return;
  }
  const int32_t serial = ++t->serial;
  QORZULNewClassArrayFullTrackerBreakPoint(serial);
  bool filled = false;
  if (t->holes > 0) {
    for (size_t i = t->addresses.size(); i-- > 0;) {
      if (t->addresses[i]) continue;
      t->addresses[i] = cell;
      if (t->SameLengths()) {
        t->serials[i] = serial;
        t->tags[i] = recorded;
      }
      --t->holes;
      filled = true;
      break;
    }
  }
  if (!filled) {
    t->addresses.push_back(cell);
    t->tags.push_back(recorded);
    t->serials.push_back(serial);
  }
  t->pendingTag = recorded;
  t->lastTag = tag;
}

void TracePoolDel(const char* name, const void* cell) {
  TraceScope scope;
  std::unique_lock<std::mutex> lock(g_traceMutex, std::defer_lock);
  bool selected, tracked;
  QORZULNewClassArrayFullTracker* t = scope.Enter(lock, name, selected, tracked);
  if (!t) return;
  if (!selected) return;
  PrintNameAndCell("qorzuldel", name, cell);
  std::printf("\n");
  if (!tracked || !cell) return;
  for (size_t i = t->addresses.size(); i-- > 0;) {
    if (t->addresses[i] != cell) continue;
    // Nulling the address instead of erasing keeps the other entries at their index in all three
    // lists.
    t->addresses[i] = nullptr;
    if (t->SameLengths()) {
      t->tags[i] = 0;
      t->serials[i] = 0;
    }
    ++t->holes;
    break;
  }
}

void LoadAllocationTracker() { g_tracker = new QORZULNewClassArrayFullTracker(); }

void UnloadAllocationTracker() {
  QORZULNewClassArrayFullTracker* t;
  {
    std::lock_guard<std::mutex> lock(g_traceMutex);
    t = g_tracker;
    // Once the pointer is cleared under the lock, no trace call can reach the tracker, so the dump
    // and delete can run unlocked.
    g_tracker = nullptr;
  }
  if (!t) return;
  t->FinalDump();
  delete t;
}

}  // namespace qor::memory
