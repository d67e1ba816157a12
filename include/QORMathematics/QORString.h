// Byte text of the string library: no encoding is assumed.
#ifndef QORMathematics_QORString_h
#define QORMathematics_QORString_h

#include <iosfwd>
#include <string>

#include "QORMathematics/QORBase.h"

class QOR_API QORString {
 public:
  QORString() = default;
  QORString(const char* text) : _Text(text ? text : "") {}
  QORString(const char* text, int length);

  // Upper-cases the ASCII letters in place; other bytes are kept.
  QORString& ToUpper();

  const char* CastToCharPtr() const { return _Text.c_str(); }
  int GetLength() const { return static_cast<int>(_Text.size()); }

  bool operator==(const QORString& o) const { return _Text == o._Text; }
  bool operator!=(const QORString& o) const { return _Text != o._Text; }

 private:
  std::string _Text;
};

QOR_API std::ostream& operator<<(std::ostream& out, const QORString& s);

#endif
