// JSON text from outside files reaches the value model through Load: whatever
// the bytes, it fails cleanly or gives a value whose own text reads back to an
// equal value in both layouts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QORMathematics/KOBSysJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KOBSysJSONValue v;
  HRESULT hr = KOBSysJSON::Load(v, reinterpret_cast<const char*>(data), size);
  if (hr != S_OK) {
    if (!v.IsEmpty()) std::abort();
    return 0;
  }
  for (bool compact : {true, false}) {
    QORUnicodeString text;
    v.Stringify(text, compact, QORUnicodeString(" "));
    KOBSysJSONValue back;
    const std::string& s = text.GetString();
    if (KOBSysJSON::Load(back, s.data(), s.size()) != S_OK) std::abort();
    if (!(back == v)) std::abort();
  }
  return 0;
}
