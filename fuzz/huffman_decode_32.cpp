// Feeds arbitrary streams to HuffmanDecode_32 (length form) over every region shape.
#include <cstdint>
#include <vector>

#include "WaveletCoderFuzz.h"
#include "wavelet/coders/QORWaveletCoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qorfuzz::CoderInput in;
  if (!qorfuzz::ParseCoderInput(data, size, in)) return 0;
  std::vector<int> image(static_cast<size_t>(in.Capacity()));
  const int r = qor::wavelet::HuffmanDecode_32(in.stream, static_cast<int64_t>(in.length), image.data(), in.DecodeWidth(),
                                      in.DecodeHeight(), in.outer, in.inner, in.Capacity());
  qorfuzz::CheckResult(in, r);
  return 0;
}
