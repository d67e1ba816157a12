// Hazard pointers: a thread protects an object another thread may retire;
// a retired object is freed only when no other thread's hazard pointer
// holds it, or at the end of the top-level parallel run.
#ifndef QOR_kernel_parallel_QORZULHazPtr_h
#define QOR_kernel_parallel_QORZULHazPtr_h

namespace zul {

class HazPtrObjectBase {
 public:
  typedef void (*ReclaimFunction)(HazPtrObjectBase* object);
  explicit HazPtrObjectBase(ReclaimFunction reclaim) : _Reclaim(reclaim) {}

  // Some other slot's hazard pointer holds this object.
  bool IsProtected() const;
  // Retires this object: first frees what of the caller's retired list is no
  // longer protected, then puts this object at its head.
  void PushDelayedReclamation();

  HazPtrObjectBase* _Next = nullptr;
  ReclaimFunction _Reclaim;
};

class HazPtrHolder {
 public:
  HazPtrHolder() = default;
  HazPtrHolder(const HazPtrHolder&) = delete;
  HazPtrHolder& operator=(const HazPtrHolder&) = delete;
  ~HazPtrHolder() {
    if (_Protecting) Reset(nullptr);
  }
  // Protects the object (nothing when null) with the caller's hazard pointer.
  // The caller re-reads its source after Reset to be sure the object was not
  // retired in between.
  void Reset(const void* object);
  unsigned char _Protecting = 0;
};

// Frees every retired object of every slot without checking; only when no
// worker runs (end of a top-level parallel run, unload).
void ReclaimAllRetired();

}  // namespace zul

#endif
