// Feeds arbitrary streams to HuffmanDecode_32 (length form) over every region shape.
#include "WaveletCoderFuzz.h"
#include "wavelet/coders/QORWaveletCoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qorfuzz::RunByteDecoder<int, unsigned char>(data, size, qor::wavelet::HuffmanDecode_32);
}
