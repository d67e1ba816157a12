// Pool trace of pooled allocations and releases, and the tracker of the cells
// of the classes the filter selects (listed at unload when never released).
// Called by qorzulnew and qorzuldel while the session's trace flag is set.
#ifndef QOR_kernel_memory_QORZULPoolTrace_h
#define QOR_kernel_memory_QORZULPoolTrace_h

namespace qor::memory {

void TracePoolNew(const char* className, const void* cell);
void TracePoolDel(const char* className, const void* cell);

// Load step "allocation tracker": made at load, its final dump at unload.
void LoadAllocationTracker();
void UnloadAllocationTracker();

}  // namespace qor::memory

// A place for a conditional breakpoint on a tracked allocation's number.
extern "C" void QORZULNewClassArrayFullTrackerBreakPoint(int serial);

#endif
