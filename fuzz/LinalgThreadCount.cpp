// "OMP_NUM_THREADS" as the math thread pool reads it: whatever the text, the
// count is at least 1 and fits 32 bits, and a count is only read from digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "linalg/pool/QORPoolSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int64_t n = qor::linalg::pool::ParseThreadCount(text.c_str());
  if (n < 1 || n > int64_t(UINT32_MAX)) std::abort();
  if (n > 1 && text.find_first_of("0123456789") == std::string::npos) std::abort();
  return 0;
}
