// Call stacks folded to stack numbers with counts, one manager per thread.
#ifndef QOR_instrumentation_debug_QORCompactCallStackManager_h
#define QOR_instrumentation_debug_QORCompactCallStackManager_h

class QORCompactCallStackManager {
 public:
  // The calling thread's manager, made on its first use.
  static QORCompactCallStackManager& ForThisThread();

  void SetStackDepth(int depth);
  void StackChangeConditionalBreakPoint(double weight);
  int GetCurrentStackNumber() const;
  int GetCurrentStackCount() const;
  void Dump(int level, int stackNumber);
};

#endif
