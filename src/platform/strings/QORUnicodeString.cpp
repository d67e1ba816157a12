/*
 * Keeps text as UTF-8 bytes in _Text and converts wide and UTF-16 input on the way in. The search,
 * substring and replace methods take positions in characters, which OffsetOfChar turns into byte
 * offsets before _Text is cut or changed. Both replace methods build on SearchSubString, and the
 * BuildFromNum overloads share Format, which has the caller's format checked before it reaches
 * snprintf.
 */
#include "QORMathematics/QORUnicodeString.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ostream>

#include "platform/strings/QORNumberFormat.h"
#include "platform/strings/QORUtf8.h"

namespace {

// The first snprintf only measures; the second fills a buffer with one extra byte for the
// terminator, which the resize drops. The target is assigned last, so a refused format or a failed
// conversion leaves the string unchanged.
template <class T>
HRESULT Format(std::string& text, const char* format, qor::strings::NumberKind kind, T n) {
  std::string f = qor::strings::CheckedNumberFormat(format, kind);
  if (f.empty()) return E_INVALIDARG;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int len = std::snprintf(nullptr, 0, f.c_str(), n);
  if (len < 0) return E_FAIL;
  std::string out(static_cast<std::size_t>(len) + 1, '\0');
  std::snprintf(out.data(), out.size(), f.c_str(), n);
#pragma GCC diagnostic pop
  out.resize(static_cast<std::size_t>(len));
  text = std::move(out);
  return S_OK;
}

// A negative max means no bound, and the text must then end in a null. Otherwise the bound is
// tested before each read, so text that fills the whole length needs no terminator.
template <class C>
std::size_t BoundedLength(const C* s, int max) {
  std::size_t n = 0;
  while ((max < 0 || n < static_cast<std::size_t>(max)) && s[n]) ++n;
  return n;
}

std::string FromWide(const wchar_t* s, int max) {
  if (!s) return "";
  std::size_t n = BoundedLength(s, max);
  static_assert(sizeof(wchar_t) == 4, "wide characters are UTF-32 on this platform");
  return qor::utf8::FromUtf32(reinterpret_cast<const char32_t*>(s), n);
}

}  // namespace

QORUnicodeString::QORUnicodeString(const char* utf8) : _Text(utf8 ? utf8 : "") {}

QORUnicodeString::QORUnicodeString(const char* utf8, int lengthInBytes) {
  if (utf8 && lengthInBytes > 0) _Text.assign(utf8, BoundedLength(utf8, lengthInBytes));
}

QORUnicodeString::QORUnicodeString(const std::string& utf8) : _Text(utf8) {}

QORUnicodeString::QORUnicodeString(const wchar_t* wide) : _Text(FromWide(wide, -1)) {}

// Lengths of zero or less must stop here, because FromWide would take a negative one as unbounded.
QORUnicodeString::QORUnicodeString(const wchar_t* wide, int lengthInChars)
    : _Text(lengthInChars > 0 ? FromWide(wide, lengthInChars) : "") {}

QORUnicodeString::QORUnicodeString(const char16_t* utf16) {
  if (utf16) _Text = qor::utf8::FromUtf16(utf16, BoundedLength(utf16, -1));
}

QORUnicodeString::QORUnicodeString(const char16_t* utf16, int lengthInChars) {
  if (utf16 && lengthInChars > 0)
    _Text = qor::utf8::FromUtf16(utf16, BoundedLength(utf16, lengthInChars));
}

// The character is encoded once and its bytes repeated; a count of zero or less gives an empty
// string.
QORUnicodeString::QORUnicodeString(QORUnicodeChar c, int count) {
  std::string one;
  qor::utf8::Append(one, c.code);
  for (int i = 0; i < count; ++i) _Text += one;
}

QORUnicodeString& QORUnicodeString::operator=(const char* utf8) {
  _Text = utf8 ? utf8 : "";
  return *this;
}

HRESULT QORUnicodeString::BuildFromNum(int n, const char* format) {
  return Format(_Text, format, qor::strings::NumberKind::Int, n);
}
HRESULT QORUnicodeString::BuildFromNum(unsigned int n, const char* format) {
  return Format(_Text, format, qor::strings::NumberKind::UInt, n);
}
HRESULT QORUnicodeString::BuildFromNum(int64_t n, const char* format) {
  // The checked format carries ll, while int64_t is long on 64-bit Linux, so the cast makes the
  // argument match the conversion.
  return Format(_Text, format, qor::strings::NumberKind::Int64, static_cast<long long>(n));
}
HRESULT QORUnicodeString::BuildFromNum(uint64_t n, const char* format) {
  return Format(_Text, format, qor::strings::NumberKind::UInt64,
                static_cast<unsigned long long>(n));
}
HRESULT QORUnicodeString::BuildFromNum(double n, const char* format) {
  return Format(_Text, format, qor::strings::NumberKind::Double, n);
}

QORUnicodeString& QORUnicodeString::Append(const QORUnicodeString& s) {
  _Text += s._Text;
  return *this;
}

QORUnicodeString& QORUnicodeString::Append(const char* utf8) {
  if (utf8) _Text += utf8;
  return *this;
}

// A negative start counts as 0 and a negative length takes the rest. The end is measured on the
// tail, so its offset is added to from: for "aébc", start 1 and length 2, from is 1, the tail
// offset is 3 and bytes 1 to 3 give "éb".
QORUnicodeString QORUnicodeString::SubString(int start, int length) const {
  if (start < 0) start = 0;
  std::size_t from = qor::utf8::OffsetOfChar(_Text, static_cast<std::size_t>(start));
  std::size_t to = _Text.size();
  if (length >= 0) {
    std::string rest = _Text.substr(from);
    to = from + qor::utf8::OffsetOfChar(rest, static_cast<std::size_t>(length));
  }
  return QORUnicodeString(_Text.substr(from, to - from));
}

// Returns a character index, or -1 when nothing matches or the needle is empty. Mode 2 scans on to
// the last match; other modes stop at the first.
int QORUnicodeString::SearchSubString(const QORUnicodeString& what, int start, int mode) const {
  const std::string& w = what._Text;
  if (w.empty()) return -1;
  // Matches start on character boundaries only, so a needle can never be
  // found inside a character of this text.
  auto begin = reinterpret_cast<const unsigned char*>(_Text.data()), end = begin + _Text.size();
  auto p = begin + qor::utf8::OffsetOfChar(_Text, static_cast<std::size_t>(start < 0 ? 0 : start));
  int index = start < 0 ? 0 : start, found = -1;
  for (; p < end; p += qor::utf8::SequenceLength(p, end), ++index) {
    // The remaining bytes only shrink, so no later start can match either; stopping here also
    // keeps memcmp within the text.
    if (static_cast<std::size_t>(end - p) < w.size()) break;
    if (std::memcmp(p, w.data(), w.size()) == 0) {
      found = index;
      if (mode != 2) break;
    }
  }
  return found;
}

int QORUnicodeString::ReplaceSubString(const QORUnicodeString& what, const QORUnicodeString& with,
                                       int start) {
  int pos = SearchSubString(what, start);
  if (pos < 0) return -1;
  // The search answers in characters but replace needs bytes, hence the conversion back.
  std::size_t at = qor::utf8::OffsetOfChar(_Text, static_cast<std::size_t>(pos));
  _Text.replace(at, what._Text.size(), with._Text);
  return pos;
}

int QORUnicodeString::ReplaceAll(const QORUnicodeString& what, const QORUnicodeString& with) {
  if (what._Text.empty()) return 0;
  int count = 0;
  int pos = 0;
  while ((pos = SearchSubString(what, pos)) >= 0) {
    std::size_t at = qor::utf8::OffsetOfChar(_Text, static_cast<std::size_t>(pos));
    _Text.replace(at, what._Text.size(), with._Text);
    // Resuming after the inserted text keeps a replacement that contains the needle from being
    // matched again: turning "a" into "aa" moves pos to 2 and ends with a count of 1.
    pos += qor::utf8::CountChars(with._Text.data(), with._Text.size());
    ++count;
  }
  return count;
}

std::wstring QORUnicodeString::ConvertToWide() const {
  std::u32string u = qor::utf8::ToUtf32(_Text);
  return std::wstring(u.begin(), u.end());
}

int QORUnicodeString::GetLengthInChar() const {
  return static_cast<int>(qor::utf8::CountChars(_Text.data(), _Text.size()));
}

// Returns 2 for identical text, 1 when only the case of ASCII letters differs, and 0 otherwise, so
// "Abc" against "aBC" gives 1. Folding never changes the byte count, which is why unequal sizes
// can be rejected at once. Letters outside ASCII must match exactly.
int QORUnicodeString::Compare(const QORUnicodeString& other) const {
  if (_Text == other._Text) return 2;
  if (_Text.size() != other._Text.size()) return 0;
  for (std::size_t i = 0; i < _Text.size(); ++i) {
    unsigned char a = _Text[i], b = other._Text[i];
    if (a >= 'A' && a <= 'Z') a = a - 'A' + 'a';
    if (b >= 'A' && b <= 'Z') b = b - 'A' + 'a';
    if (a != b) return 0;
  }
  return 1;
}

int QORUnicodeString::SortCompare(const QORUnicodeString& other) const {
  int c = _Text.compare(other._Text);  // byte order of UTF-8 is code-point order
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Each byte is mixed in by xor and then a multiply that wraps at 32 bits. Case is not folded, so
// strings for which Compare returns 1 can have different keys.
uint32_t QORUnicodeString::ComputeHashKey() const {
  uint32_t h = 2166136261u;
  for (unsigned char c : _Text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

QORUnicodeString operator+(const QORUnicodeString& a, const QORUnicodeString& b) {
  QORUnicodeString r(a);
  return r.Append(b);
}

QORUnicodeString operator+(const QORUnicodeString& a, const char* b) {
  QORUnicodeString r(a);
  return r.Append(b);
}

// The left side is copied before appending, so neither operand changes; a null pointer on the left
// counts as empty text.
QORUnicodeString operator+(const char* a, const QORUnicodeString& b) {
  QORUnicodeString r(a);
  return r.Append(b);
}

std::ostream& operator<<(std::ostream& out, const QORUnicodeString& s) {
  return out << s.GetString();
}
