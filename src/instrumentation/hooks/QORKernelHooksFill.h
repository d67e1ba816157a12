// Instrumentation's answers to the kernel's upward hooks.
#ifndef QOR_instrumentation_hooks_QORKernelHooksFill_h
#define QOR_instrumentation_hooks_QORKernelHooksFill_h

namespace qor::instrumentation {

// Fills the kernel's hook table; the first step of the load sequence.
void FillKernelHooks();

// The name record of the product's end node of the memory-garbage events,
// released at unload before the pools go.
void ClearGarbageNodes();

}  // namespace qor::instrumentation

#endif
