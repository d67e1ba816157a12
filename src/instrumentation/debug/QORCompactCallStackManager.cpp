/*
 * Counts how often distinct call stacks reach a point in the program. A trace is turned into a
 * list of method numbers, which is looked up by hash among the stacks already kept; a match raises
 * its count and weight sum, otherwise the list is stored as a new stack. The method records give
 * names their numbers, so stacks stay short integer lists and names return only when the dump is
 * printed. Stacks, counts and weight sums are parallel 1-based arrays that must grow and be
 * cleared together. The shared manager is per thread, so threads using it count separately.
 */
#include "instrumentation/debug/QORCompactCallStackManager.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "QORMathematics/QORStackTrace.h"

namespace {
constexpr int kFrameText = 1024;
}

// ---- method records

QORCompactCallStackData::QORCompactCallStackData(const QORCompactCallStackData& o) { *this = o; }

// Registers the names again in number order. Stored names are already cut, so they pass through
// unchanged and get the same numbers, which keeps stack lists copied beside them valid.
QORCompactCallStackData& QORCompactCallStackData::operator=(const QORCompactCallStackData& o) {
  if (this == &o) return *this;
  Clear();
  for (const QORCompactCallStackMethodRecord* r = o._Head; r; r = r->_Next) {
    int created = 0;
    QORCompactCallStackMethodRecord* mine = nullptr;
    FindMethodRecordNum(r->_Name, r->_Length, created, mine);
  }
  return *this;
}

QORCompactCallStackData::~QORCompactCallStackData() { Clear(); }

// The number table owns the records; the name map and the linked list only refer to them, so they
// are emptied without freeing.
void QORCompactCallStackData::Clear() {
  for (QORCompactCallStackMethodRecord* r : _ByNumber) {
    std::free(r->_Name);
    delete r;
  }
  _ByNumber.clear();
  _ByName.clear();
  _Head = nullptr;
}

// Cuts the text at the first '<' or parameter list and returns the number of that name, from 1 up.
// "A::f(int)" and "A::f(char)" both become "A::f" and share a record. created is written only for
// a new record, so the caller sets it to 0 first.
int QORCompactCallStackData::FindMethodRecordNum(char* text, int length, int& created,
                                                 QORCompactCallStackMethodRecord*& record) {
  // "(anonymous namespace)" is part of a name, not its parameter list:
  // cut there and every function of an unnamed namespace would be one.
  static constexpr char kAnonymous[] = "(anonymous namespace)";
  constexpr int kAnonymousLength = sizeof kAnonymous - 1;
  int n = 0;
  while (n < length && text[n] && text[n] != '<') {
    if (text[n] == '(') {
      if (length - n < kAnonymousLength || std::memcmp(text + n, kAnonymous, kAnonymousLength) != 0) break;
      n += kAnonymousLength;
      continue;
    }
    ++n;
  }
  std::string name(text, static_cast<size_t>(n));
  auto found = _ByName.find(name);
  if (found != _ByName.end()) {
    record = _ByNumber[static_cast<size_t>(found->second - 1)];
    return found->second;
  }
  auto* r = new QORCompactCallStackMethodRecord;
  r->_Number = static_cast<int32_t>(_ByNumber.size()) + 1;
  r->_Length = n;
  // The name has no closing zero and must be read with its length. One byte is booked for an empty
  // name because malloc(0) may give null.
  r->_Name = static_cast<char*>(std::malloc(n ? static_cast<size_t>(n) : 1));
  if (n) std::memcpy(r->_Name, text, static_cast<size_t>(n));
  if (!_ByNumber.empty()) _ByNumber.back()->_Next = r;
  else _Head = r;
  _ByNumber.push_back(r);
  _ByName.emplace(std::move(name), r->_Number);
  created = 1;
  record = r;
  return r->_Number;
}

const QORCompactCallStackMethodRecord* QORCompactCallStackData::Get(int number) const {
  if (number < 1 || number > static_cast<int>(_ByNumber.size())) return nullptr;
  return _ByNumber[static_cast<size_t>(number - 1)];
}

// ---- manager

QORCompactCallStackManager& QORCompactCallStackManager::ForThisThread() {
  thread_local QORCompactCallStackManager manager;
  return manager;
}

QORCompactCallStackManager::QORCompactCallStackManager() : _Buffer(new char[kFrameText]) { _Buffer[0] = '\0'; }

// The buffer must exist before the assignment, which does not provide one.
QORCompactCallStackManager::QORCompactCallStackManager(const QORCompactCallStackManager& o)
    : _Buffer(new char[kFrameText]) {
  _Buffer[0] = '\0';
  *this = o;
}

// A copy owns its own buffer, records and stacks.
QORCompactCallStackManager& QORCompactCallStackManager::operator=(const QORCompactCallStackManager& o) {
  if (this == &o) return *this;
  _DumpAtDestruction = o._DumpAtDestruction;
  _FilterUser = o._FilterUser;
  _Filter = o._Filter;
  _Weights = o._Weights;
  _Current = o._Current;
  _Methods = o._Methods;
  _Depth = o._Depth;
  _Frames = o._Frames;
  // The address cache holds method numbers, so it is only valid together with the records copied
  // above.
  _Known = o._Known;
  CopyStacks(o);
  return *this;
}

QORCompactCallStackManager::~QORCompactCallStackManager() {
  // The dump has to come before the stacks are deleted, since it reads them.
  if (_DumpAtDestruction) Dump(1, 0);
  DeleteStacks();
  delete[] _Buffer;
}

void QORCompactCallStackManager::CopyStacks(const QORCompactCallStackManager& o) {
  DeleteStacks();
  for (int i = 1; i <= o._Stacks.Size(); ++i)
    _Stacks.Append(new QORRawCollint(*static_cast<const QORRawCollint*>(o._Stacks[i])));
  _Counts = o._Counts;
  _WeightSums = o._WeightSums;
  _ByHash = o._ByHash;
}

void QORCompactCallStackManager::DeleteStacks() {
  for (int i = 1; i <= _Stacks.Size(); ++i) delete static_cast<QORRawCollint*>(_Stacks[i]);
  _Stacks.RemoveAll();
  _Counts.RemoveAll();
  _WeightSums.RemoveAll();
  _ByHash.clear();
}

void QORCompactCallStackManager::SetFilter(QORCompactCallStackManagerFilter filter, void* user) {
  _Filter = filter;
  _FilterUser = user;
}

// A depth of 0 or less sets no limit.
void QORCompactCallStackManager::SetStackDepth(int depth) { _Depth = depth; }

int QORCompactCallStackManager::GetCurrentStackCount() const {
  if (_Current < 1 || _Current > _Counts.Size()) return 0;
  return _Counts[_Current];
}

__attribute__((noinline)) int QORCompactCallStackManager::StackChangeConditionalBreakPoint(double weight) {
  QORStackTrace trace;
  trace.GetTrace();
  return StackChangeConditionalBreakPointWork(trace, 0, weight);
}

__attribute__((noinline)) int QORCompactCallStackManager::StackChangeConditionalBreakPoint(QORBasicStackTrace& trace,
                                                                                           double weight) {
  return StackChangeConditionalBreakPointWork(trace, 0, weight);
}

// The order of the frames counts. Different lists may share a hash, so a match still needs the
// frames compared.
uint64_t QORCompactCallStackManager::HashOf(const QORRawCollint& frames) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 1; i <= frames.Size(); ++i) h = (h ^ static_cast<uint32_t>(frames[i])) * 1099511628211ull;
  return h;
}

// Returns 1 when the stack is new and 0 when it was known; either way it becomes the current
// stack.
int QORCompactCallStackManager::StackChangeConditionalBreakPointWork(const QORBasicStackTrace& trace, int skip,
                                                                      double weight) {
  // Frames run from 0 to depth - 1.
  const int depth = trace.GetDepth();
  int limit = depth - 1;
  // The limit counts kept frames: the loop moves it on by one per dropped frame. With _Depth 3,
  // skip 0 and three frames dropped at the top, it goes from 2 to 5 and frames 3, 4 and 5 are
  // kept.
  if (_Depth > 0) limit = std::min(_Depth - 1 + skip, limit);
  _Frames.RemoveAll(QORCollec::KeepAllocation);
  int skipped = 0;
  bool callerSkipped = false;
  for (int i = skip; i < depth && i <= limit + skipped; ++i) {
    // Without a filter a frame's reading depends only on its address.
    KnownFrame frame{};
    void* address = trace.GetFrameAddress(i);
    // A filter needs the text in the buffer, so with one set the cache is neither read nor filled.
    auto known = _Filter ? _Known.end() : _Known.find(address);
    int length = -1;
    if (known != _Known.end()) {
      frame = known->second;
    } else {
      length = trace.Read(i, _Buffer, kFrameText);
      if (length < 0) break;
      frame.managerFrame = std::strstr(_Buffer, "QORStackTrace::") || std::strstr(_Buffer, "QORCompactCallStackManager::");
      frame.main = std::strncmp(_Buffer, "main", 4) == 0;
      if (!_Filter) known = _Known.emplace(address, frame).first;
    }
    bool skip_it = false;
    QORCompactCallStackManagerFilterResult answer = QORCompactCallStack_Record;
    if (frame.managerFrame) {
      skip_it = true;
    } else if (!callerSkipped) {
      // The first frame outside the manager, the direct caller, is dropped before the filter sees
      // it.
      callerSkipped = true;
      skip_it = true;
    } else if (_Filter) {
      answer = _Filter(_FilterUser, _Buffer);
      skip_it = answer == QORCompactCallStack_Skip;
    }
    if (skip_it) {
      ++skipped;
    } else {
      // Only kept frames get a method record.
      if (frame.method == 0) {
        // A cached frame that was dropped earlier has no number yet, and its text was not read in
        // this pass.
        if (length < 0 && (length = trace.Read(i, _Buffer, kFrameText)) < 0) break;
        int created = 0;
        QORCompactCallStackMethodRecord* record = nullptr;
        frame.method = _Methods.FindMethodRecordNum(_Buffer, length, created, record);
        if (known != _Known.end()) known->second.method = frame.method;
      }
      _Frames.Append(frame.method);
    }
    // Tested for dropped frames too: when main is the direct caller, the recorded stack is empty.
    if (frame.main || answer == QORCompactCallStack_RecordAndStop) break;
  }

  // Once set, the flag stays, and dumps show weights for stacks of weight 1 as well.
  if (weight != 1.0) _Weights = 1;
  uint64_t h = HashOf(_Frames);
  auto range = _ByHash.equal_range(h);
  for (auto it = range.first; it != range.second; ++it) {
    int n = it->second;
    if (*static_cast<QORRawCollint*>(_Stacks[n]) == _Frames) {
      _Counts[n] += 1;
      _WeightSums[n] += weight;
      _Current = n;
      return 0;
    }
  }
  _Stacks.Append(new QORRawCollint(_Frames));
  _Counts.Append(1);
  _WeightSums.Append(weight);
  _Current = _Stacks.Size();
  _ByHash.emplace(h, _Current);
  return 1;
}

// Mode 0 prints nothing now and asks for a dump at destruction. Otherwise n from 1 picks one
// stack, 0 or less prints them all, and a number past the last prints nothing.
void QORCompactCallStackManager::Dump(int mode, int n) {
  if (mode == 0) {
    _DumpAtDestruction = 1;
    return;
  }
  const int stacks = _Stacks.Size();
  if (n > stacks) return;
  int first = n >= 1 ? n : 1, last = n >= 1 ? n : stacks;
  std::ostream& os = std::cout;
  for (int i = first; i <= last; ++i) {
    int count = _Counts[i];
    double weight = _WeightSums[i];
    os << std::endl << "Stack number " << i << " Count=" << count;
    if (_Weights) os << " TotalWeight=" << weight << " MediumWeight=" << (count ? weight / count : 0.0);
    os << std::endl;
    const QORRawCollint& frames = *static_cast<const QORRawCollint*>(_Stacks[i]);
    for (int f = 1; f <= frames.Size(); ++f) {
      const QORCompactCallStackMethodRecord* r = _Methods.Get(frames[f]);
      if (r) os.write(r->_Name, r->_Length);
      os << std::endl;
    }
    os << std::endl;
  }
  // The overall mean is weighted by count: counts 2 and 3 with weight sums 4 and 9 give 13 / 5 =
  // 2.6.
  if (n <= 0 && _Weights) {
    long long total = 0;
    double weight = 0.0;
    for (int i = 1; i <= stacks; ++i) total += _Counts[i], weight += _WeightSums[i];
    os << std::endl
       << " On all stacks:" << " Count=" << total << " TotalWeight=" << weight
       << " MediumWeight=" << (total ? weight / static_cast<double>(total) : 0.0) << std::endl;
  }
  os << std::flush;
}
