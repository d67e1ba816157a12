// The system's text value. The text is kept as UTF-8; wide input (UTF-32
// wchar_t, UTF-16 char16_t) is converted on the way in. Lengths in characters
// and character positions count code points; bytes that are not well-formed
// UTF-8 are kept as they are and count as one character each.
#ifndef QORMathematics_QORUnicodeString_h
#define QORMathematics_QORUnicodeString_h

#include <cstdint>
#include <iosfwd>
#include <string>

#include "QORMathematics/QORBase.h"

// One character: a Unicode code point.
struct QORUnicodeChar {
  constexpr QORUnicodeChar(char32_t c = 0) : code(c) {}
  char32_t code;
};

class QOR_API QORUnicodeString {
 public:
  QORUnicodeString() = default;
  // From UTF-8; null gives the empty text. With a length, at most that many
  // bytes are taken, stopping at a NUL.
  QORUnicodeString(const char* utf8);
  QORUnicodeString(const char* utf8, int lengthInBytes);
  QORUnicodeString(const std::string& utf8);
  // From wide characters (null-terminated, or with a length in characters).
  QORUnicodeString(const wchar_t* wide);
  QORUnicodeString(const wchar_t* wide, int lengthInChars);
  QORUnicodeString(const char16_t* utf16);
  QORUnicodeString(const char16_t* utf16, int lengthInChars);
  // The character repeated count times.
  QORUnicodeString(QORUnicodeChar c, int count);

  QORUnicodeString(const QORUnicodeString&) = default;
  QORUnicodeString(QORUnicodeString&&) noexcept = default;
  QORUnicodeString& operator=(const QORUnicodeString&) = default;
  QORUnicodeString& operator=(QORUnicodeString&&) noexcept = default;
  QORUnicodeString& operator=(const char* utf8);
  ~QORUnicodeString() = default;

  // Replaces the text by n written with a printf format holding exactly one
  // conversion of the argument's kind ("%d", "%5.2f", "JQT_%d", ...). A format
  // with any other conversion (or none, or several) gives E_INVALIDARG and
  // leaves the text unchanged.
  HRESULT BuildFromNum(int n, const char* format = "%d");
  HRESULT BuildFromNum(unsigned int n, const char* format = "%u");
  HRESULT BuildFromNum(int64_t n, const char* format = "%lld");
  HRESULT BuildFromNum(uint64_t n, const char* format = "%llu");
  HRESULT BuildFromNum(double n, const char* format = "%g");

  QORUnicodeString& Append(const QORUnicodeString& s);
  QORUnicodeString& Append(const char* utf8);
  QORUnicodeString& operator+=(const QORUnicodeString& s) { return Append(s); }
  QORUnicodeString& operator+=(const char* utf8) { return Append(utf8); }

  // The characters [start, start + length); a negative length runs to the
  // end. Positions outside the text are clamped.
  QORUnicodeString SubString(int start, int length = -1) const;

  // Replaces the first occurrence of `what` at or after character `start` by
  // `with`; the position where it was, or -1.
  int ReplaceSubString(const QORUnicodeString& what, const QORUnicodeString& with,
                       int start = 0);
  // Replaces every occurrence, left to right; the number replaced.
  int ReplaceAll(const QORUnicodeString& what, const QORUnicodeString& with);

  // Character position of `what`, or -1 (also for an empty `what`).
  // Mode 2 gives the last occurrence at or after start; any other mode the
  // first.
  int SearchSubString(const QORUnicodeString& what, int start = 0, int mode = 0) const;

  // The UTF-8 text, null-terminated, valid while this text lives unchanged.
  const char* ConvertToChar() const { return _Text.c_str(); }
  const char* CastToCharPtr() const { return _Text.c_str(); }
  const std::string& GetString() const { return _Text; }
  // The text as wide characters (UTF-32 on Linux).
  std::wstring ConvertToWide() const;

  int GetLengthInChar() const;
  int GetLengthInByte() const { return static_cast<int>(_Text.size()); }
  bool IsEmpty() const { return _Text.empty(); }

  // 2 when identical, 1 when they differ only in the case of ASCII letters,
  // 0 otherwise.
  int Compare(const QORUnicodeString& other) const;
  // Negative, 0 or positive: the order of the code points.
  int SortCompare(const QORUnicodeString& other) const;
  // A 32-bit key of the bytes (FNV-1a): equal texts give equal keys, the
  // same from run to run.
  uint32_t ComputeHashKey() const;

  bool operator==(const QORUnicodeString& o) const { return _Text == o._Text; }
  bool operator!=(const QORUnicodeString& o) const { return _Text != o._Text; }
  bool operator<(const QORUnicodeString& o) const { return _Text < o._Text; }
  bool operator>(const QORUnicodeString& o) const { return _Text > o._Text; }
  bool operator<=(const QORUnicodeString& o) const { return _Text <= o._Text; }
  bool operator>=(const QORUnicodeString& o) const { return _Text >= o._Text; }

 private:
  std::string _Text;
};

QOR_API QORUnicodeString operator+(const QORUnicodeString& a, const QORUnicodeString& b);
QOR_API QORUnicodeString operator+(const QORUnicodeString& a, const char* b);
QOR_API QORUnicodeString operator+(const char* a, const QORUnicodeString& b);
QOR_API std::ostream& operator<<(std::ostream& out, const QORUnicodeString& s);

#endif
