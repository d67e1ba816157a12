/*
 * Copies at most the given length of text, stopping early at a null, and upper-cases ASCII letters
 * in place whatever the locale.
 */
#include "QORMathematics/QORString.h"

#include <cstring>
#include <ostream>

QORString::QORString(const char* text, int length) {
  if (text && length > 0) _Text.assign(text, ::strnlen(text, static_cast<std::size_t>(length)));
}

QORString& QORString::ToUpper() {
  for (char& c : _Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return *this;
}

std::ostream& operator<<(std::ostream& out, const QORString& s) { return out << s.CastToCharPtr(); }
