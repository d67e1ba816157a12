// BSON documents from outside files reach the value model through fromBson:
// whatever the bytes, the read takes no more than the input and gives an
// object whose own document reads back whole and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "QORMathematics/QORMathJSONBson.h"

namespace {

std::string Write(const KOBSysJSONValue& v) {
  std::ostringstream out;
  if (!QORMathJSON::writeBsonElement(out, nullptr, v, true)) std::abort();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  KOBSysJSONValue first = QORMathJSON::fromBson(in);
  if (first.GetType() != KOBSysJSONObjectType) std::abort();
  const std::string bytes = Write(first);
  std::istringstream again(bytes);
  KOBSysJSONValue second{KOBSysJSONObject()};
  if (!QORMathJSON::readBsonDocument(again, second)) std::abort();
  if (again.peek() != std::char_traits<char>::eof()) std::abort();
  if (Write(second) != bytes) std::abort();
  return 0;
}
