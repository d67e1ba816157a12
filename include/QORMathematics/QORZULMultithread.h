// A parallel loop over item indices. Derive, give the number of items,
// implement RunItem, call ParallelRun:
//
//   struct Scale : zul::multithread::Task {
//     Scale(double* v, uint32_t n) : Task(n), v(v) {}
//     void RunItem(uint32_t i) override { v[i] *= 2; }
//     double* v;
//   };
//   Scale(values, count).ParallelRun();
//
// Items run on at most the thread maximum of threads, the caller's included,
// in no set order. The error of the lowest failing item is raised on the
// caller once every started item has ended; no item starts after a failure.
// One thread's top-level run holds the workers at a time: a run started from
// another thread meanwhile runs its items on its own thread.
#ifndef QORMathematics_QORZULMultithread_h
#define QORMathematics_QORZULMultithread_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathRefCounted.h"

namespace zul::multithread {

class QOR_API Task : public QORMathRefCounted {
 public:
  explicit Task(uint32_t itemCount);
  ~Task() override;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // The work of one item; any exception it raises fails the run.
  virtual void RunItem(uint32_t item) = 0;

  // Runs every item once (fewer after a failure) and returns when all the
  // work has ended; raises the kept error, if any.
  void ParallelRun();

  // Room for the operator-level context of the geometric-objects library.
  static constexpr unsigned kOperatorLevelContextBytes = 72;

 private:
  struct Access;
  friend struct Access;

  alignas(8) unsigned char _OperatorLevelContext[kOperatorLevelContextBytes];
  // 64 bits, so that pushing it past the count after a failure never wraps.
  std::atomic<uint64_t> _NextItem{0};
  uint32_t _ItemCount;
  std::atomic<uint64_t> _Pending;
  // 0, or the failure's address in bits 0..47 (bit 0 set: an exception that
  // is not a kernel error) and the item index, saturated, in bits 48..63.
  std::atomic<uint64_t> _KeptError{0};
};

}  // namespace zul::multithread

#endif
