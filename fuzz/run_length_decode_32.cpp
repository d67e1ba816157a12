// Feeds arbitrary word streams to RunLengthDecode_32 (length form) over every
// region shape. The stream bytes are copied into an exact-size word buffer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "WaveletCoderFuzz.h"
#include "wavelet/coders/QORWaveletCoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qorfuzz::CoderInput in;
  if (!qorfuzz::ParseCoderInput(data, size, in)) return 0;
  std::vector<int> words(in.length / 4);
  if (!words.empty()) std::memcpy(words.data(), in.stream, 4 * words.size());
  std::vector<int> image(static_cast<size_t>(in.Capacity()));
  const int r = qor::wavelet::RunLengthDecode_32(words.data(), static_cast<int64_t>(words.size()), image.data(),
                                                 in.DecodeWidth(), in.DecodeHeight(), in.outer, in.inner,
                                                 in.Capacity());
  qorfuzz::CheckResult(in, r);
  return 0;
}
