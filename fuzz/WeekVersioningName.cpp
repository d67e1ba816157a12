// Caller texts made into week-versioning variable names, and environment
// values read as flags: names stay within 255 bytes, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "instrumentation/trace/QORTraceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\n');
  std::string tag = text.substr(0, cut);
  std::string name = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  int week = size ? static_cast<int8_t>(data[0]) : 0;
  std::string v = qor::trace::WeekVariableName(tag.c_str(), week, name.empty() ? nullptr : name.c_str());
  if (v.size() > 255) std::abort();
  (void)qor::trace::AtoiClamped(text.c_str());
  return 0;
}
