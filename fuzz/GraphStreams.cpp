// Graph streams: the same bytes go to the slab-graph reader and to the graph
// search options reader. Reading stays inside the bytes; a slab graph read
// cleanly writes back to the bytes it came from, apart from the reserved
// byte, the unused last nibble and codes that are no code; options read
// cleanly write back the switches they read.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "QORMathematics/QORBSVGraph.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORVGraphOptions.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void SlabGraph(const unsigned char* data, int size) {
  int pos = 0;
  std::unique_ptr<QORBSVGraph> g(QORBSVGraph::Create(nullptr, data, size, pos));
  if (!g) {
    Check(pos == 0);
    return;
  }
  Check(pos >= 3 && pos <= size);
  unsigned char* buffer = nullptr;
  int length = 0;
  const HRESULT r = g->Stream(buffer, length);
  if (r == S_OK) {
    Check(length == pos);
    const int n = g->NodeCount();
    const int64_t codes = static_cast<int64_t>(n) * (n > 0 ? n - 1 : 0) / 2;
    // A negative count reads as no node.
    const int16_t count = static_cast<int16_t>(data[1] | (data[2] << 8));
    if (count >= 0) Check(buffer[1] == data[1] && buffer[2] == data[2]);
    for (int i = 3; i < length; ++i) {
      unsigned char expect = data[i];
      if (i == length - 1 && codes % 2 == 1) expect &= 0x0F;
      Check(buffer[i] == expect);
    }
  }
  std::free(buffer);
}

void Options(const unsigned char* data, int size) {
  QORTrdByteReader reader(data, 0, size);
  QORVGraphOptions o(1, 1, 1, 1, 1);
  if (o.ReadStream(reader) != S_OK) {
    Check(reader.Failed());
    return;
  }
  Check(reader.Position() <= size);
  // Written as version 4: the switches read, then zeros for those the
  // record's version did not hold.
  unsigned char* buffer = nullptr;
  int length = 0;
  o.Stream(buffer, length);
  Check(length == 7 && buffer[0] == 4 && buffer[1] == 0);
  const int read = reader.Position() - 2;
  for (int i = 0; i < 5; ++i) Check(buffer[2 + i] == (i < read ? data[2 + i] : 0));
  std::free(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int n = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  SlabGraph(data, n);
  Options(data, n);
  return 0;
}
