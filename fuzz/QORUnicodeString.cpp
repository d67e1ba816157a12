// Text from outside (environment values, file lines, report names) goes
// through QORUnicodeString: any bytes must give consistent lengths, cuts and
// searches, with no read past the text. Also feeds the number-format check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QORMathematics/QORUnicodeString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  QORUnicodeString s(bytes);
  int chars = s.GetLengthInChar();
  if (chars < 0 || chars > s.GetLengthInByte()) std::abort();

  // Cutting at every character and joining gives the text back.
  QORUnicodeString joined;
  for (int i = 0; i < chars && i < 64; ++i) joined += s.SubString(i, 1);
  if (chars <= 64 && joined != s) std::abort();

  if (size > 2) {
    QORUnicodeString needle(bytes.substr(size / 2, 2));
    int at = s.SearchSubString(needle);
    if (at >= 0 && s.SubString(at, needle.GetLengthInChar()).GetLengthInByte() < 0) std::abort();
    QORUnicodeString copy(s);
    copy.ReplaceAll(needle, "x");
  }

  // Wide text round trip: well-formed characters survive, others become U+FFFD.
  QORUnicodeString back(s.ConvertToWide().c_str());
  if (back.GetLengthInChar() > chars) std::abort();

  QORUnicodeString f;
  std::string format(bytes.substr(0, 32));
  f.BuildFromNum(static_cast<int>(size), format.c_str());
  f.BuildFromNum(1.5 * static_cast<double>(size), format.c_str());
  return 0;
}
