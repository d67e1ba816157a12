// Decode_32 with a length over every method: byte 0 picks the method, bytes
// 1..2 the size (1..64 each), bytes 3..4 the outer and inner levels; the rest
// is the stream. The image buffer is exactly w*h values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int kMethods[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 0, 10};
  if (size < 5) return 0;
  const int method = kMethods[data[0] % (sizeof kMethods / sizeof kMethods[0])];
  const int w = 1 + data[1] % 64, h = 1 + data[2] % 64;
  const int outer = data[3] % 4, inner = static_cast<int8_t>(data[4]) % 6;
  std::vector<int> image(size_t(w) * h);
  std::vector<unsigned char> stream(data + 5, data + size);  // exactly the bytes given
  const int r = QORWaveletCompression::Decode_32(stream.data(), static_cast<int>(stream.size()), w, h,
                                                 image.data(), method, outer, inner);
  if (r > w * h) __builtin_trap();
  return 0;
}
