/*
 * Searches whitespace-separated text for a test's name and yields the number that follows it.
 * Tokens are taken in pairs and the count is checked before the name is compared, so a malformed
 * pair ends the search even when it belongs to another test. The text is bounded by its size and
 * needs no terminating null.
 */
#include "instrumentation/testsupport/QORAllowanceFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qor::testsupport {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The next token in [pos, size); false at the end.
bool NextToken(const char* text, size_t size, size_t& pos, std::string& token) {
  while (pos < size && Blank(text[pos])) ++pos;
  if (pos >= size) return false;
  const size_t start = pos;
  while (pos < size && !Blank(text[pos])) ++pos;
  token.assign(text + start, pos - start);
  return true;
}

bool ParseCount(const std::string& token, int32_t& value) {
  if (token.empty() || token.find('\0') != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(token.c_str(), &end, 10);
  // The whole token must be consumed: "-3" passes and "12x" fails. 3000000000 fits a long long but
  // exceeds INT32_MAX, so it fails as well.
  if (errno != 0 || end != token.c_str() + token.size() || v < INT32_MIN || v > INT32_MAX) return false;
  if (!std::isdigit(static_cast<unsigned char>(token.back()))) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool SameIgnoringCase(const std::string& a, const char* b, size_t bLength) {
  // Equal lengths keep the loop below within both texts.
  if (a.size() != bLength) return false;
  for (size_t i = 0; i < bLength; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool FindAllowance(const char* text, size_t size, const char* testName, int32_t& allowed) {
  if (!text || !testName) return false;
  const size_t nameLength = std::strlen(testName);
  size_t pos = 0;
  std::string name, count;
  while (NextToken(text, size, pos, name)) {
    if (name.size() > 255) return false;
    int32_t value = 0;
    if (!NextToken(text, size, pos, count) || !ParseCount(count, value)) return false;
    if (SameIgnoringCase(name, testName, nameLength)) {
      allowed = value;
      return true;
    }
  }
  return false;
}

}  // namespace qor::testsupport
