// Small text helpers of the developer traces.
#ifndef QOR_instrumentation_trace_QORTraceText_h
#define QOR_instrumentation_trace_QORTraceText_h

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace qor::trace {

// atoi without its undefined overflow: leading blanks, the longest decimal
// prefix, no number gives 0, values beyond the int range are clamped.
inline int AtoiClamped(const char* text) {
  if (!text) return 0;
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// "QORWeekVersioning_<tag>_W<week>[_<name>]", cut to 255 bytes; ' ', ':'
// and '-' of the name become '_'.
std::string WeekVariableName(const char* tag, int week, const char* name);

}  // namespace qor::trace

#endif
