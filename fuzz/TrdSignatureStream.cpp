// Shape signature streams, stored or compressed: reading stays inside the
// bytes and never trusts a length it cannot check; a signature read cleanly
// writes a stream (stored and compressed) that reads back to the same one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QORMathematics/QORTrdSSet.h"
#include "TrdFuzzSupport.h"

using qorfuzz::Check;

namespace {

std::vector<unsigned char> Write(QORTrdSSet& s, int level) {
  unsigned char* buffer = nullptr;
  int length = 0;
  Check(s.Stream(buffer, length, level) == S_OK);
  std::vector<unsigned char> out(buffer, buffer + length);
  delete[] buffer;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QORTrdDic* none = nullptr;
  QORTrdSSet s(0.0, QORListPtrQORTrdSet(), none);
  if (s.ReadStream(data, static_cast<int>(size)) != S_OK) {
    Check(s.GetSets().Size() == 0 && s.GetDictionary() == nullptr);
    return 0;
  }
  const std::vector<unsigned char> stored = Write(s, 0);
  for (int level : {0, 1}) {
    const std::vector<unsigned char> bytes = level ? Write(s, level) : stored;
    QORTrdDic* empty = nullptr;
    QORTrdSSet back(0.0, QORListPtrQORTrdSet(), empty);
    Check(back.ReadStream(bytes.data(), static_cast<int>(bytes.size())) == S_OK);
    Check(Write(back, 0) == stored);
  }
  qorfuzz::NullStream os;
  s.Dump(&os);
  return 0;
}
