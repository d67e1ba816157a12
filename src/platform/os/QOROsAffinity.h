// Processor affinity of the process and of single threads (Windows affinity
// masks mapped to sched_getaffinity / pthread affinity).
#ifndef QOR_platform_os_QOROsAffinity_h
#define QOR_platform_os_QOROsAffinity_h

#include <cstdint>
#include <vector>

namespace qor::os {

// Processors the process may run on, in increasing order; empty when the mask
// cannot be read.
std::vector<int> ProcessAffinity();

// Pins the calling thread to one processor; false when the system refuses.
bool PinCurrentThread(int cpu);

enum class PinnedRun { Done, StartFailed, PinFailed, TimedOut };

// Runs fn on a new thread pinned to `cpu` before fn starts and waits for it at
// most timeoutMs; *result gets fn's value when the run is Done. A thread that
// times out is left detached and writes only to storage it owns.
PinnedRun RunPinned(int cpu, uint32_t (*fn)(), uint32_t* result, int timeoutMs);

}  // namespace qor::os

#endif
