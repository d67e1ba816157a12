/*
 * Scans a printf format once and rebuilds it, copying plain text and passing a single conversion
 * whose type suits the number's kind. For Int64, "%-5ld" becomes "%-5lld": flag and width are
 * kept, the caller's l is dropped and ll is put in its place.
 */
#include "platform/strings/QORNumberFormat.h"

#include <cstring>

namespace qor::strings {

std::string CheckedNumberFormat(const char* format, NumberKind kind) {
  if (!format) return "";
  std::string out;
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += "%%";
      ++p;
      continue;
    }
    std::string spec = "%";
    ++p;
    while (*p && std::strchr("-+ #0", *p)) spec += *p++;
    for (int i = 0; *p >= '0' && *p <= '9'; ++i, ++p)
      if (i < 3) spec += *p; else return "";  // widths above 999 are refused
    if (*p == '.') {
      spec += *p++;
      for (int i = 0; *p >= '0' && *p <= '9'; ++i, ++p)
        if (i < 3) spec += *p; else return "";
    }
    while (*p && std::strchr("hljztLq", *p)) ++p;  // the caller's modifier is replaced
    char conv = *p;
    if (!conv) return "";
    bool integral = std::strchr("diuxXo", conv) != nullptr || (conv == 'c' && kind == NumberKind::Int);
    bool floating = std::strchr("fFeEgGaA", conv) != nullptr;
    // A '*' width or precision arrives here as the conversion character and is refused, since it
    // would consume an argument of its own.
    if (kind == NumberKind::Double ? !floating : !integral) return "";
    if (kind == NumberKind::Int64 || kind == NumberKind::UInt64) spec += "ll";
    spec += conv;
    out += spec;
    ++conversions;
  }
  return conversions == 1 ? out : "";
}

}  // namespace qor::strings
