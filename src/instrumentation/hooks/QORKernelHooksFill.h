// Instrumentation's answers to the kernel's upward hooks.
#ifndef QOR_instrumentation_hooks_QORKernelHooksFill_h
#define QOR_instrumentation_hooks_QORKernelHooksFill_h

namespace qor::instrumentation {

// Fills the kernel's hook table; the first step of the load sequence.
void FillKernelHooks();

}  // namespace qor::instrumentation

#endif
