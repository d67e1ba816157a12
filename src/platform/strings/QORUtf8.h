// UTF-8 decoding and encoding for the text classes. Decoding is lenient: a
// byte that does not start a well-formed sequence counts as one character of
// its own, so any byte string has a length and can be cut without overrun.
#ifndef QOR_platform_strings_QORUtf8_h
#define QOR_platform_strings_QORUtf8_h

#include <cstddef>
#include <string>

namespace qor::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Length in bytes (1..4) of the character starting at p, p < end. With
// `code`, receives the code point, or kReplacement for an ill-formed byte.
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end,
                           char32_t* code = nullptr);

// Appends the UTF-8 form of c; surrogates and values above U+10FFFF become
// U+FFFD.
void Append(std::string& out, char32_t c);

// Number of characters of the bytes [s, s + n).
std::size_t CountChars(const char* s, std::size_t n);

// Byte offset of character `index` (clamped to the end of the text).
std::size_t OffsetOfChar(const std::string& s, std::size_t index);

// Conversions from wide text: UTF-32 (wchar_t on Linux) and UTF-16 (the
// Windows wide form); a lone surrogate becomes U+FFFD.
std::string FromUtf32(const char32_t* s, std::size_t n);
std::string FromUtf16(const char16_t* s, std::size_t n);
std::u32string ToUtf32(const std::string& s);

}  // namespace qor::utf8

#endif
