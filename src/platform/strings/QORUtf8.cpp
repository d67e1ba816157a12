/*
 * Turns UTF-8 bytes into code points and back. SequenceLength is the decoder under CountChars,
 * OffsetOfChar and ToUtf32, which step through the text by the length it returns; Append is the
 * encoder under FromUtf32 and FromUtf16. An ill-formed byte moves the walk on by one and decodes
 * to kReplacement, so ToUtf32 followed by FromUtf32 does not give such bytes back.
 */
#include "platform/strings/QORUtf8.h"

namespace qor::utf8 {

std::size_t SequenceLength(const unsigned char* p, const unsigned char* end, char32_t* code) {
  auto bad = [&]() -> std::size_t {
    if (code) *code = kReplacement;
    return 1;
  };
  unsigned char b = p[0];
  if (b < 0x80) {
    if (code) *code = b;
    return 1;
  }
  std::size_t n;
  char32_t c;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could begin nothing but overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    c = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    c = b & 0x07;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return bad();
  }
  // Has to come before the loop, which reads p[1] to p[n - 1]. A cut-off E2 82 at the end of the
  // text therefore counts as two characters.
  if (static_cast<std::size_t>(end - p) < n) return bad();
  for (std::size_t i = 1; i < n; ++i) {
    unsigned char t = p[i];
    if (i == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return bad();
    // Each trailing byte adds six bits: E2 82 AC goes through 0x2 and 0x82 to 0x20AC.
    c = (c << 6) | (t & 0x3F);
  }
  if (code) *code = c;
  return n;
}

void Append(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t CountChars(const char* s, std::size_t n) {
  auto p = reinterpret_cast<const unsigned char*>(s), end = p + n;
  std::size_t count = 0;
  while (p < end) {
    p += SequenceLength(p, end);
    ++count;
  }
  return count;
}

std::size_t OffsetOfChar(const std::string& s, std::size_t index) {
  auto begin = reinterpret_cast<const unsigned char*>(s.data()), p = begin, end = begin + s.size();
  // An index past the last character stops at end and yields s.size().
  for (; index > 0 && p < end; --index) p += SequenceLength(p, end);
  return static_cast<std::size_t>(p - begin);
}

std::string FromUtf32(const char32_t* s, std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) Append(out, s[i]);
  return out;
}

std::string FromUtf16(const char16_t* s, std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i then
      // skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    Append(out, c);  // a lone surrogate is replaced there
  }
  return out;
}

std::u32string ToUtf32(const std::string& s) {
  std::u32string out;
  auto p = reinterpret_cast<const unsigned char*>(s.data()), end = p + s.size();
  while (p < end) {
    char32_t c;
    p += SequenceLength(p, end, &c);
    out += c;
  }
  return out;
}

}  // namespace qor::utf8
