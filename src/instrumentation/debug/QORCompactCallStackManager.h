// Call stacks folded into numbered distinct stacks over one table of method
// names, with a count and a cumulated weight per stack. A manager belongs to
// one thread; ForThisThread gives each thread its own.
#ifndef QOR_instrumentation_debug_QORCompactCallStackManager_h
#define QOR_instrumentation_debug_QORCompactCallStackManager_h

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

class QORBasicStackTrace;

enum QORCompactCallStackManagerFilterResult : int32_t {
  QORCompactCallStack_Record = 0,
  QORCompactCallStack_Skip = 1,
  QORCompactCallStack_RecordAndStop = 2,
};
typedef QORCompactCallStackManagerFilterResult (*QORCompactCallStackManagerFilter)(void* user, const char* frame);

// A method name (the frame text up to its first '<' or '(').
class QORCompactCallStackMethodRecord {
 public:
  QORCompactCallStackMethodRecord() = default;
  ~QORCompactCallStackMethodRecord() { _Name = nullptr, _Next = nullptr; }

  int32_t _Number = 0;  // from 1
  int32_t _Length = 0;
  char* _Name = nullptr;  // not terminated; the list releases it
  QORCompactCallStackMethodRecord* _Next = nullptr;
};

class QORCompactCallStackData {
 public:
  QORCompactCallStackData() = default;
  QORCompactCallStackData(const QORCompactCallStackData& o);
  QORCompactCallStackData& operator=(const QORCompactCallStackData& o);
  ~QORCompactCallStackData();

  // The number of the method named by text (length bytes, cut at '<' or
  // '('); a new record is appended when none has that name, and created is
  // then set to 1.
  int FindMethodRecordNum(char* text, int length, int& created, QORCompactCallStackMethodRecord*& record);
  // The record of that number, or null.
  const QORCompactCallStackMethodRecord* Get(int number) const;
  int Count() const { return static_cast<int>(_ByNumber.size()); }

  QORCompactCallStackMethodRecord* _Head = nullptr;  // creation order

 private:
  void Clear();
  std::vector<QORCompactCallStackMethodRecord*> _ByNumber;
  std::unordered_map<std::string, int> _ByName;
};

class QORCompactCallStackManager {
 public:
  // The calling thread's manager, made on its first use.
  static QORCompactCallStackManager& ForThisThread();

  QORCompactCallStackManager();
  QORCompactCallStackManager(const QORCompactCallStackManager& o);
  QORCompactCallStackManager& operator=(const QORCompactCallStackManager& o);
  // Prints every stack first when Dump(0, ...) asked for it.
  ~QORCompactCallStackManager();

  void SetFilter(QORCompactCallStackManagerFilter filter, void* user);
  // At most depth frames are kept beyond the skipped ones (0: no limit).
  void SetStackDepth(int depth);
  int GetCurrentStackNumber() const { return _Current; }
  // The count of the current stack; 0 without one.
  int GetCurrentStackCount() const;
  int GetNumberOfStacks() const { return _Stacks.Size(); }

  // Records the calling thread's stack; 1 when it was new, else 0.
  int StackChangeConditionalBreakPoint(double weight);
  int StackChangeConditionalBreakPoint(QORBasicStackTrace& trace, double weight);

  // mode 0: print every stack when the manager is destroyed. Otherwise
  // prints stack n (1 .. number of stacks), every stack (n <= 0) or none.
  void Dump(int mode, int n);

  const QORCompactCallStackData& GetMethods() const { return _Methods; }

 private:
  int StackChangeConditionalBreakPointWork(const QORBasicStackTrace& trace, int skip, double weight);
  void CopyStacks(const QORCompactCallStackManager& o);
  void DeleteStacks();
  static uint64_t HashOf(const QORRawCollint& frames);

  uint64_t _DumpAtDestruction = 0;
  void* _FilterUser = nullptr;
  QORCompactCallStackManagerFilter _Filter = nullptr;
  int32_t _Weights = 0;
  int32_t _Current = 0;
  char* _Buffer;  // 1024 bytes
  QORCompactCallStackData _Methods;
  int32_t _Depth = 0;
  QORRawCollint _Frames;
  QORRawCollPV _Stacks;  // owned QORRawCollint*
  QORRawCollint _Counts;
  QORRawColldouble _WeightSums;
  // Stack numbers by the hash of their method numbers: thousands of stacks
  // are compared without a walk over all of them.
  std::unordered_multimap<uint64_t, int> _ByHash;
  // What each return address read as, so that a known frame is not named
  // again (naming a frame costs far more than capturing the stack).
  struct KnownFrame {
    bool managerFrame;  // a frame of the stack trace or of this manager
    bool main;
    int method;
  };
  std::unordered_map<void*, KnownFrame> _Known;
};

#endif
