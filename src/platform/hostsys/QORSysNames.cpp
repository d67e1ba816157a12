/*
 * Decides whether a text can serve as one file name: length and first character are checked first,
 * then every character against an ASCII list, and finally any ".." inside.
 */
#include "platform/hostsys/QORSysNames.h"

#include <cstring>

namespace qor::hostsys {

bool IsPlainName(const char* name) {
  if (!name) return false;
  std::size_t n = std::strlen(name);
  if (n == 0 || n > 128 || name[0] == '.') return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.' || c == '+';
    if (!ok) return false;
  }
  return std::strstr(name, "..") == nullptr;
}

}  // namespace qor::hostsys
