// The environment scale value: whatever the text, the result is 0 or a finite
// positive scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "primitives/QORSessionScaleValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated, as the environment gives it
  const double s = qor::prim::ParseScaleValue(text.c_str());
  if (!(s == 0.0 || (std::isfinite(s) && s > 0.0))) std::abort();
  return 0;
}
