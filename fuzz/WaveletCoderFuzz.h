// Shared frame of the wavelet decoder harnesses. An input is five parameter
// bytes followed by the stream:
//   byte 0: bit 0 set for the flat form (width 0, output capacity w*h)
//   byte 1, 2: width and height (0..63)
//   byte 3, 4: outer and inner level (inner may be negative: none)
// The output is an exact-size buffer, so any write past it is caught, and a
// result larger than the output could hold stops the harness.
#ifndef QOR_fuzz_WaveletCoderFuzz_h
#define QOR_fuzz_WaveletCoderFuzz_h

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "wavelet/coders/QORCodedRegion.h"

namespace qorfuzz {

struct CoderInput {
  bool flat;
  int w, h, outer, inner;
  const uint8_t* stream;
  size_t length;

  // What the decoder is told: width 0 in the flat form.
  int DecodeWidth() const { return flat ? 0 : w; }
  int DecodeHeight() const { return flat ? 0 : h; }
  int64_t Capacity() const { return static_cast<int64_t>(w) * h; }
  int64_t MaxValues() const {
    return flat ? Capacity() : qor::wavelet::CodedRegion(w, h, outer, inner).Size();
  }
};

inline bool ParseCoderInput(const uint8_t* data, size_t size, CoderInput& in) {
  if (size < 5) return false;
  in.flat = data[0] & 1;
  in.w = data[1] & 63;
  in.h = data[2] & 63;
  in.outer = data[3] & 7;
  in.inner = static_cast<signed char>(data[4]) % 8;
  in.stream = data + 5;
  in.length = size - 5;
  return true;
}

inline void CheckResult(const CoderInput& in, int result) {
  if (result < -1 || result > in.MaxValues()) std::abort();
}

// One run of a decoder that reads a byte stream into Elem values.
template <class Elem, class Stream>
int RunByteDecoder(const uint8_t* data, size_t size,
                   int (*decode)(const Stream*, int64_t, Elem*, int, int, int, int, int64_t)) {
  CoderInput in;
  if (!ParseCoderInput(data, size, in)) return 0;
  std::vector<Elem> image(static_cast<size_t>(in.Capacity()));
  const int r = decode(in.stream, static_cast<int64_t>(in.length), image.data(), in.DecodeWidth(), in.DecodeHeight(),
                       in.outer, in.inner, in.Capacity());
  CheckResult(in, r);
  return 0;
}

}  // namespace qorfuzz

#endif
