// The library's load-time initialisers, run in one fixed order from one place.
#ifndef QOR_library_QORLoadSequence_h
#define QOR_library_QORLoadSequence_h

namespace qor::load {

// One step of the load sequence: init runs at load in table order, fini (when
// set) at unload in the reverse order.
struct Step {
  const char* name;
  void (*init)();
  void (*fini)();
};

}  // namespace qor::load

#endif
