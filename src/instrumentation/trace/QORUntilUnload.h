// An object of the developer aids made on first use and destroyed at unload
// (printing what it must there); after that Get gives null, so that callers
// from later destructors find nothing instead of a destroyed object.
#ifndef QOR_instrumentation_trace_QORUntilUnload_h
#define QOR_instrumentation_trace_QORUntilUnload_h

namespace qor::trace {

// Tag tells apart two users of the same type.
template <class T, class Tag = T>
T* UntilUnload() {
  static constinit T* object = nullptr;
  static constinit bool gone = false;
  if (gone) return nullptr;
  struct Holder {
    Holder() { object = new T; }
    ~Holder() {
      T* o = object;
      object = nullptr;
      gone = true;
      delete o;
    }
  };
  static Holder holder;
  return object;
}

}  // namespace qor::trace

#endif
