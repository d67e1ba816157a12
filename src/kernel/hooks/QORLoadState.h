// Where the library stands in its load, as the load sequence above every
// subsystem sets it: the kernel reads it without knowing that sequence.
#ifndef QOR_kernel_hooks_QORLoadState_h
#define QOR_kernel_hooks_QORLoadState_h

namespace qor::load {

// True once every init step has run and until the first fini step runs.
bool Loaded();
// True from the start of unload on.
bool Unloading();

// Set by the load sequence only.
void MarkLoaded();
void MarkUnloading();

}  // namespace qor::load

#endif
