// Feeds arbitrary streams to RunLengthDecode_8 (length form) over every region shape.
#include "WaveletCoderFuzz.h"
#include "wavelet/coders/QORWaveletCoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qorfuzz::RunByteDecoder<char, unsigned char>(data, size, qor::wavelet::RunLengthDecode_8);
}
