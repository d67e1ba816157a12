// Clocks and probes of the process behind the measure values.
#ifndef QOR_instrumentation_measure_QORPEVMeasureProbes_h
#define QOR_instrumentation_measure_QORPEVMeasureProbes_h

#include <cstdint>

namespace qor::measure {

// Ticks of the performance counter per second (100 ns units: the sums of
// squares of a long measure stay within 64 bits).
constexpr uint64_t kCounterFrequency = 10000000;

uint64_t ProcessTime100ns();  // user + kernel time of the process
uint64_t PerformanceCounter();
uint64_t TickCountMs();       // 64-bit: never wraps within a process life

// The counter's elapsed milliseconds, unless the tick count disagrees by
// more than 100 ms (whole milliseconds compared): then the tick count's.
double ChooseElapsed(double counterMs, uint64_t tickMs);

// Raw readings, whatever the criteria.
int64_t WorkingSetBytes();
int64_t PeakWorkingSetBytes();
// Heaps, heap bytes, heap entries (one malloc: its arenas as one heap).
void HeapFigures(int64_t out[3]);
// Loaded modules (the main program, the libraries with a file) and the sum
// of their image sizes.
void ModuleFigures(uint64_t& modules, uint64_t& imageBytes);

}  // namespace qor::measure

#endif
