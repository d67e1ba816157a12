// Search report streams: reading stays inside the bytes, a report read
// cleanly writes a stream that reads back to the same stream, and the
// queries, dump and comparison of a read report (maps from outside, no reps)
// never stop the process.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdReport.h"
#include "TrdFuzzSupport.h"

using qorfuzz::Check;

namespace {

std::vector<unsigned char> Bytes(const QORTrdReport& r) {
  unsigned char* buffer = nullptr;
  int length = 0;
  r.Stream(buffer, length);
  std::vector<unsigned char> out(buffer, buffer + length);
  ::operator delete(buffer);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QORTrdByteReader reader(data, 0, static_cast<int>(size));
  QORTrdReport r;
  if (r.ReadStream(reader) != S_OK) {
    Check(reader.Failed());
    return 0;
  }
  Check(reader.Position() <= static_cast<int>(size));
  const std::vector<unsigned char> first = Bytes(r);
  QORTrdByteReader again(first.data(), 0, static_cast<int>(first.size()));
  QORTrdReport back;
  Check(back.ReadStream(again) == S_OK && again.Position() == static_cast<int>(first.size()));
  Check(Bytes(back) == first);

  qorfuzz::NullStream os;
  r.Dump(&os);
  QORTrdReport::Compare(r, back, 1e-6, 1e-6, &os);
  QORListPtrQORTrdRep un[2];
  r.GetUnMatchedReps(un);
  QORListPtrQORTrdRep f0, f1;
  r.GetFullyMappedRep(f0, f1);
  return 0;
}
