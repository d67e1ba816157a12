// Lossless set-partitioning bit-plane coder of a w x h int image transformed
// down to a one-coefficient low-pass block: spatial orientation trees (the
// children of (r, c) sit at twice its row and column), magnitudes sent plane
// by plane from the top plane down to plane 0 with lists of insignificant
// pixels, insignificant sets and significant pixels. It always codes the
// whole image; region arguments do not apply to it.
//
// Stream: byte 0 bits 0..4 hold the top plane P; the bits follow from bit 5
// of byte 0, each byte filled from its least significant bit up.
#ifndef QOR_wavelet_coders_QORBitPlaneCoder_h
#define QOR_wavelet_coders_QORBitPlaneCoder_h

#include <cstdint>

namespace qor::wavelet {

// The top plane of an image (floor(log2) of its largest magnitude, 0 when all
// values are 0), or -1 when the image holds the most negative int, whose
// plane 31 the stream cannot carry.
int BitPlaneTopPlane(const int* image, int64_t count);

// Longest stream for a w x h image whose top plane is at most topPlane.
int64_t BitPlaneEncodeBound_32(int w, int h, int topPlane = 30);

// Bytes written, or -1 when w or h is below 2, the image holds the most
// negative int, or the stream does not fit in outCapacity bytes.
int BitPlaneEncode_32(const int* image, int w, int h, unsigned char* out, int64_t outCapacity);
// The form with region arguments trusts the output buffer (they are ignored).
int BitPlaneEncode_32(const int* image, int w, int h, unsigned char* out, int outer, int inner);

// Fills all w*h values and returns w*h, or -1 when w or h is below 2 or the
// stream ends before its last bit (inLength negative: not given, trusted).
int BitPlaneDecode_32(const unsigned char* in, int64_t inLength, int* image, int w, int h);
int BitPlaneDecode_32(const unsigned char* in, int* image, int w, int h, int outer, int inner);

}  // namespace qor::wavelet

#endif
