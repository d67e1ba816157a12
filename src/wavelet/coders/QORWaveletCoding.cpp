// The coding interface of QORWaveletCompression: methods name the stages
// (1 bit-plane, 2 Huffman, 4 run-length, 8 range) and their accepted sums
// chain them, each stage coding the bytes or words of the one before. The
// stages between them exchange lengths and capacities, so a bad stream or
// size gives -1 and never a read or write outside a buffer. Only the
// caller's own buffers have no length: the encoders' output is trusted, and
// the Decode_32 form without a length reads only the bytes the stream itself
// describes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "wavelet/coders/QORBitPlaneCoder.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qor::wavelet {

namespace {

constexpr int64_t kTrusted = -1;  // a length or capacity not given

bool ValidImage(const void* image, int w, int h) {
  return image && w > 0 && h > 0 && int64_t{w} * h <= INT32_MAX / 4;
}

// A bit-plane stream of any w x h image fits in this many bytes, and the
// intermediates keep the 4 bytes per value that streams may rely on.
int64_t BitPlaneCapacity(int w, int h, int top = 30) {
  return std::max<int64_t>(BitPlaneEncodeBound_32(w, h, top), int64_t{4} * w * h);
}

// Byte buffers handed between stages; the flat stages see them as chars.
struct Bytes {
  std::vector<unsigned char> data;
  explicit Bytes(int64_t n) : data(static_cast<size_t>(n), 0) {}
  unsigned char* u() { return data.data(); }
  char* c() { return reinterpret_cast<char*>(data.data()); }
  int64_t size() const { return static_cast<int64_t>(data.size()); }
};

// Words of the int run-length stage written into or read from a byte stream,
// which need not be 4-byte aligned.
bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

int EncodeRunLengthWords(const int* image, int w, int h, unsigned char* out, int outer, int inner) {
  if (Aligned(out)) return RunLengthEncode_32(image, w, h, reinterpret_cast<int*>(out), kTrusted, outer, inner);
  std::vector<int> words(static_cast<size_t>(RunLengthEncodeBound_32(int64_t{w} * h)));
  const int n = RunLengthEncode_32(image, w, h, words.data(), static_cast<int64_t>(words.size()), outer, inner);
  if (n > 0) std::memcpy(out, words.data(), size_t(n) * 4);
  return n;
}

int DecodeRunLengthWords(const unsigned char* in, int64_t words, int* image, int w, int h, int outer,
                         int inner) {
  if (words < 0 || Aligned(in))
    return RunLengthDecode_32(reinterpret_cast<const int*>(in), words, image, w, h, outer, inner, kTrusted);
  std::vector<int> copy(static_cast<size_t>(words));
  if (words) std::memcpy(copy.data(), in, size_t(words) * 4);
  return RunLengthDecode_32(copy.data(), words, image, w, h, outer, inner, kTrusted);
}

// The bit-plane stream of the image, into an intermediate sized for it.
int BitPlaneInto(const int* image, int w, int h, Bytes& t) {
  const int top = BitPlaneTopPlane(image, int64_t{w} * h);
  if (top < 0) return -1;
  t = Bytes(BitPlaneCapacity(w, h, top));
  return BitPlaneEncode_32(image, w, h, t.u(), t.size());
}

// A flat byte sequence through the run-length byte coder.
int RunLengthBytesInto(const Bytes& src, int n, Bytes& t) {
  t = Bytes(RunLengthEncodeBound_8(n));
  return RunLengthEncode_8(reinterpret_cast<const char*>(src.data.data()), n, 1, t.u(), t.size(), 0, -1);
}

int Encode32(const int* image, int w, int h, unsigned char* out, int method, int outer, int inner) {
  Bytes t(0), t2(0);
  int n;
  switch (method) {
    case 1:
      return BitPlaneEncode_32(image, w, h, out, kTrusted);
    case 2:
      return HuffmanEncode_32(image, w, h, out, kTrusted, outer, inner);
    case 4:
      n = EncodeRunLengthWords(image, w, h, out, outer, inner);
      return n < 0 || int64_t{n} * 4 > INT32_MAX ? -1 : 4 * n;
    case 8:
      return RangeEncode_32(image, w, h, out, kTrusted, outer, inner);
    case 3:
    case 5:
    case 9:
      if ((n = BitPlaneInto(image, w, h, t)) < 0) return -1;
      if (method == 3) return HuffmanEncode_8(t.c(), n, 1, out, kTrusted, 0, -1);
      if (method == 5) return RunLengthEncode_8(t.c(), n, 1, out, kTrusted, 0, -1);
      return RangeEncode_8(t.c(), n, 1, out, kTrusted, 0, -1);
    case 6:
    case 12: {
      std::vector<int> words(static_cast<size_t>(RunLengthEncodeBound_32(int64_t{w} * h)));
      n = RunLengthEncode_32(image, w, h, words.data(), static_cast<int64_t>(words.size()), outer, inner);
      if (n < 0) return -1;
      return method == 6 ? HuffmanEncode_32(words.data(), n, 1, out, kTrusted, 0, -1)
                         : RangeEncode_32(words.data(), n, 1, out, kTrusted, 0, -1);
    }
    case 7:
    case 13:
      // The bit-plane stream goes to an intermediate rather than first into
      // the caller's output: the output then only needs room for the result.
      if ((n = BitPlaneInto(image, w, h, t)) < 0) return -1;
      if ((n = RunLengthBytesInto(t, n, t2)) < 0) return -1;
      return method == 7 ? HuffmanEncode_8(t2.c(), n, 1, out, kTrusted, 0, -1)
                         : RangeEncode_8(t2.c(), n, 1, out, kTrusted, 0, -1);
    default:
      return -1;
  }
}

int Decode32(const unsigned char* in, int64_t len, int w, int h, int* image, int method, int outer, int inner) {
  const int all = w * h;
  Bytes t(0), t2(0);
  int n;
  switch (method) {
    case 1:
      return BitPlaneDecode_32(in, len, image, w, h);
    case 2:
      return HuffmanDecode_32(in, len, image, w, h, outer, inner);
    case 4:
      return DecodeRunLengthWords(in, len < 0 ? len : len / 4, image, w, h, outer, inner);
    case 8:
      return RangeDecode_32(in, len, image, w, h, outer, inner);
    case 3:
    case 5:
    case 9:
      // A raw run-length stage holds the bit-plane stream itself after its
      // leading 0; without a length only the bit-plane decoder knows where it
      // ends, so it reads it in place.
      if (method == 5 && len < 0 && in[0] == 0) return BitPlaneDecode_32(in + 1, -1, image, w, h) < 0 ? -1 : all;
      t = Bytes(BitPlaneCapacity(w, h));
      if (method == 3)
        n = HuffmanDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size());
      else if (method == 5)
        n = RunLengthDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size());
      else
        n = RangeDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size());
      if (n < 0) return -1;
      return BitPlaneDecode_32(t.u(), n, image, w, h) < 0 ? -1 : all;
    case 6:
    case 12: {
      std::vector<int> words(static_cast<size_t>(RunLengthEncodeBound_32(int64_t{w} * h)), 0);
      const int64_t cap = static_cast<int64_t>(words.size());
      n = method == 6 ? HuffmanDecode_32(in, len, words.data(), 0, 0, 0, -1, cap)
                      : RangeDecode_32(in, len, words.data(), 0, 0, 0, -1, cap);
      if (n < 0) return -1;
      return RunLengthDecode_32(words.data(), n, image, w, h, outer, inner, kTrusted);
    }
    case 7:
    case 13:
      t2 = Bytes(BitPlaneCapacity(w, h));
      t = Bytes(RunLengthEncodeBound_8(t2.size()));
      n = method == 7 ? HuffmanDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size())
                      : RangeDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size());
      if (n < 0) return -1;
      if ((n = RunLengthDecode_8(t.u(), n, t2.c(), 0, 0, 0, -1, t2.size())) < 0) return -1;
      return BitPlaneDecode_32(t2.u(), n, image, w, h) < 0 ? -1 : all;
    default:
      return -1;
  }
}

int Encode8(const char* image, int w, int h, unsigned char* out, int method, int outer, int inner) {
  switch (method) {
    case 2:
      return HuffmanEncode_8(image, w, h, out, kTrusted, outer, inner);
    case 4:
      return RunLengthEncode_8(image, w, h, out, kTrusted, outer, inner);
    case 8:
      return RangeEncode_8(image, w, h, out, kTrusted, outer, inner);
    case 6:
    case 12: {
      Bytes t(RunLengthEncodeBound_8(int64_t{w} * h));
      const int n = RunLengthEncode_8(image, w, h, t.u(), t.size(), outer, inner);
      if (n < 0) return -1;
      return method == 6 ? HuffmanEncode_8(t.c(), n, 1, out, kTrusted, 0, -1)
                         : RangeEncode_8(t.c(), n, 1, out, kTrusted, 0, -1);
    }
    default:
      return -1;
  }
}

int Decode8(const unsigned char* in, int64_t len, int w, int h, char* image, int method, int outer, int inner) {
  switch (method) {
    case 2:
      return HuffmanDecode_8(in, len, image, w, h, outer, inner);
    case 4:
      return RunLengthDecode_8(in, len, image, w, h, outer, inner, kTrusted);
    case 8:
      return RangeDecode_8(in, len, image, w, h, outer, inner);
    case 6:
    case 12: {
      Bytes t(RunLengthEncodeBound_8(int64_t{w} * h));
      const int n = method == 6 ? HuffmanDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size())
                                : RangeDecode_8(in, len, t.c(), 0, 0, 0, -1, t.size());
      if (n < 0) return -1;
      return RunLengthDecode_8(t.u(), n, image, w, h, outer, inner, kTrusted);
    }
    default:
      return -1;
  }
}

// Copies the visible part of a block, packed with the visible width as its
// stride; a block reaching outside the image is zeroed first.
template <class T>
int GetBlock(const T* image, int w, int h, T* block, int x, int y, int bw, int bh) {
  if (!block || w < 0 || h < 0 || bw < 0 || bh < 0) return 0;
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  int64_t vw = int64_t{bw} + std::min(x, 0), vh = int64_t{bh} + std::min(y, 0);
  const bool outside = x < 0 || y < 0 || int64_t{x} + bw > w || int64_t{y} + bh > h;
  if (int64_t{x} + bw > w) vw = w - x0;
  if (int64_t{y} + bh > h) vh = h - y0;
  if (outside) std::memset(block, 0, sizeof(T) * size_t(bw) * size_t(bh));
  if (vw < 0 || vh < 0) return 0;
  for (int64_t i = 0; i < vh; ++i) {
    T* dst = block + i * vw;
    if (image)
      std::memcpy(dst, image + (y0 + i) * w + x0, sizeof(T) * size_t(vw));
    else
      std::memset(dst, 0, sizeof(T) * size_t(vw));
  }
  return static_cast<int>(std::min<int64_t>(vw * vh, INT32_MAX));
}

}  // namespace

}  // namespace qor::wavelet

using namespace qor::wavelet;

namespace {

// The stages allocate their tables and intermediates (sized from w and h):
// memory that cannot be had gives -1, and no exception leaves the library.
template <class Body>
int Guarded(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return -1;
  }
}

}  // namespace

int QORWaveletCompression::Encode_32(const int* image, int width, int height, unsigned char* out, int method,
                                     int outerLevel, int innerLevel) {
  if (!ValidImage(image, width, height) || !out) return -1;
  return Guarded([&] { return Encode32(image, width, height, out, method, outerLevel, innerLevel); });
}

int QORWaveletCompression::Decode_32(const unsigned char* in, int inLength, int width, int height, int* image,
                                     int method, int outerLevel, int innerLevel) {
  if (!ValidImage(image, width, height) || !in) return -1;
  return Guarded([&] { return Decode32(in, inLength, width, height, image, method, outerLevel, innerLevel); });
}

int QORWaveletCompression::Decode_32(const unsigned char* in, int width, int height, int* image, int method,
                                     int outerLevel, int innerLevel) {
  return Decode_32(in, -1, width, height, image, method, outerLevel, innerLevel);
}

int QORWaveletCompression::Encode_8(const char* image, int width, int height, unsigned char* out, int method,
                                    int outerLevel, int innerLevel) {
  if (!ValidImage(image, width, height) || !out) return -1;
  return Guarded([&] { return Encode8(image, width, height, out, method, outerLevel, innerLevel); });
}

int QORWaveletCompression::Decode_8(const unsigned char* in, int inLength, int width, int height, char* image,
                                    int method, int outerLevel, int innerLevel) {
  if (!ValidImage(image, width, height) || !in) return -1;
  return Guarded([&] { return Decode8(in, inLength, width, height, image, method, outerLevel, innerLevel); });
}

int QORWaveletCompression::Encode_16(const short*, int, int, unsigned char*, int, int, int) { return -1; }
int QORWaveletCompression::Decode_16(const unsigned char*, int, int, int, short*, int, int, int) { return -1; }

int QORWaveletCompression::GetBlock_32(const int* image, int w, int h, int* block, int x, int y, int bw, int bh) {
  return GetBlock(image, w, h, block, x, y, bw, bh);
}
int QORWaveletCompression::GetBlock_32f(const float* image, int w, int h, float* block, int x, int y, int bw,
                                        int bh) {
  return GetBlock(image, w, h, block, x, y, bw, bh);
}
int QORWaveletCompression::GetBlock_16(const short* image, int w, int h, short* block, int x, int y, int bw,
                                       int bh) {
  return GetBlock(image, w, h, block, x, y, bw, bh);
}
int QORWaveletCompression::GetBlock_8(const char* image, int w, int h, char* block, int x, int y, int bw,
                                      int bh) {
  return GetBlock(image, w, h, block, x, y, bw, bh);
}
