// Environment texts read as numbers by the parallel policy: whatever the
// text, the simulated processor count stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QORMathematics/QORZULParallelComputing.h"
#include "kernel/parallel/QORZULParallelComputingLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated, as the environment gives it
  uint32_t n = qor::kernel::ParseSimulatedProcessors(text.c_str());
  if (n > QORZULParallelComputing::MaxSimulatedProcessors) std::abort();
  return 0;
}
