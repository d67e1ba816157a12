// The word and byte coders of the wavelet compression: Huffman, range and
// run-length, each over a coded region (see QORCodedRegion.h). The coding
// interface chains them; nothing outside the wavelet folder calls them.
//
// Every coder comes in the form the stored streams were made with and in a
// bounded form:
// - encoders take the output capacity (bytes, or words for the word
//   run-length form) and return -1 when the stream does not fit;
// - decoders take the input length (bytes, or words for the word run-length
//   form; negative: not given) and, for the flat form (width 0), the output
//   capacity in values (negative: not given). A truncated or damaged stream
//   gives -1; nothing is read or written outside the buffers.
// The forms without lengths trust their buffers and call the bounded ones.
//
// Results are counts as 32-bit ints, or -1.
#ifndef QOR_wavelet_coders_QORWaveletCoders_h
#define QOR_wavelet_coders_QORWaveletCoders_h

#include <cstdint>

namespace qor::wavelet {

// Huffman coder. Stream: n (u32), m (u32), vb (u8), fb (u8), m table entries
// in ascending order of count, then the code bits, least significant bit of
// each byte first.
int HuffmanEncode_32(const int* image, int w, int h, unsigned char* out, int outer, int inner);
int HuffmanEncode_32(const int* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner);
int HuffmanEncode_8(const char* image, int w, int h, unsigned char* out, int outer, int inner);
int HuffmanEncode_8(const char* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner);
int HuffmanDecode_32(const unsigned char* in, int* image, int w, int h, int outer, int inner);
int HuffmanDecode_32(const unsigned char* in, int64_t inLength, int* image, int w, int h, int outer, int inner,
                     int64_t flatCapacity = -1);
int HuffmanDecode_8(const unsigned char* in, char* image, int w, int h, int outer, int inner);
int HuffmanDecode_8(const unsigned char* in, int64_t inLength, char* image, int w, int h, int outer, int inner,
                    int64_t flatCapacity = -1);

// Range coder. Stream: n (u32), m (u32), T (u32), vb (u8), fb (u8), m table
// entries with the scaled counts, then the coded bytes. The encoders return
// -1 for a table the coder cannot represent (more than 32768 distinct values,
// or an entry left without an interval).
int RangeEncode_32(const int* image, int w, int h, unsigned char* out, int outer, int inner);
int RangeEncode_32(const int* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner);
int RangeEncode_8(const char* image, int w, int h, unsigned char* out, int outer, int inner);
int RangeEncode_8(const char* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner);
int RangeDecode_32(const unsigned char* in, int* image, int w, int h, int outer, int inner);
int RangeDecode_32(const unsigned char* in, int64_t inLength, int* image, int w, int h, int outer, int inner,
                   int64_t flatCapacity = -1);
int RangeDecode_8(const unsigned char* in, char* image, int w, int h, int outer, int inner);
int RangeDecode_8(const unsigned char* in, int64_t inLength, char* image, int w, int h, int outer, int inner,
                  int64_t flatCapacity = -1);

// Run-length coders. Tokens t > 0: t literal values follow; t < 0: one value
// repeated -t times; 0: end. A stream starting with 0 is the raw form: the
// region's values follow in walk order. The byte form's literals hold at most
// 127 values and its runs at most 128 (token 0x80).
int RunLengthEncode_32(const int* image, int w, int h, int* out, int outer, int inner);
int RunLengthEncode_32(const int* image, int w, int h, int* out, int64_t outCapacityWords, int outer, int inner);
int RunLengthEncode_8(const char* image, int w, int h, unsigned char* out, int outer, int inner);
int RunLengthEncode_8(const char* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner);
int RunLengthDecode_32(const int* in, int inLengthWords, int* image, int w, int h, int outer, int inner);
int RunLengthDecode_32(const int* in, int64_t inLengthWords, int* image, int w, int h, int outer, int inner,
                       int64_t flatCapacity);
int RunLengthDecode_8(const unsigned char* in, int inLength, char* image, int w, int h, int outer, int inner);
int RunLengthDecode_8(const unsigned char* in, int64_t inLength, char* image, int w, int h, int outer, int inner,
                      int64_t flatCapacity);

// Longest stream each encoder can write for a region of n values (run-length:
// n is the region size; a table never has more entries than values).
int64_t HuffmanEncodeBound_32(int64_t n);
int64_t HuffmanEncodeBound_8(int64_t n);
int64_t RangeEncodeBound_32(int64_t n);
int64_t RangeEncodeBound_8(int64_t n);
int64_t RunLengthEncodeBound_32(int64_t n);  // in words
int64_t RunLengthEncodeBound_8(int64_t n);   // in bytes

}  // namespace qor::wavelet

#endif
