// Formatted appends to a report buffer.
#ifndef QOR_instrumentation_reports_QORPEVReportText_h
#define QOR_instrumentation_reports_QORPEVReportText_h

#include <cstdarg>
#include <cstdio>
#include <string>

#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORechSetOfChar.h"

namespace qor::reports {

// printf into the buffer; texts of any length (the row is grown, not cut).
__attribute__((format(printf, 2, 3))) inline void Out(QORechSetOfChar& buffer, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    if (n > 0) buffer.Fill(small, static_cast<uint64_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  buffer.Fill(big.data(), static_cast<uint64_t>(n));
}

// A text as one csv cell: a line end inside would break the row.
inline std::string Cell(const QORUnicodeString& s) {
  std::string t = s.GetString();
  for (char& c : t)
    if (c == '\n' || c == '\r') c = ' ';
  return t;
}

inline void Out(QORechSetOfChar& buffer, const std::string& text) {
  if (!text.empty()) buffer.Fill(text.data(), text.size());
}

}  // namespace qor::reports

#endif
