// Wavelet compression of images: in-place multi-level 2D transforms,
// quantisation of the coefficients and lossless coding of 32-bit and 8-bit
// arrays. Every member is static and keeps no state; every buffer belongs to
// the caller. Coded streams record neither the method nor the image size nor
// the region: the decoder must be given the values the encoder was given.
#ifndef QORMathematics_QORWaveletCompression_h
#define QORMathematics_QORWaveletCompression_h

#include "QORMathematics/QORBase.h"

// Quantisation parameters, passed by value (six 32-bit fields).
struct QORWavelet_QINFO {
  float step;          // step of mode 0 and of the sub-band interiors in mode 1
  int32_t type;        // wavelet type -1..6 (-1: none)
  int32_t zoneWidth;   // zone width at the finest level (mode 1)
  float zoneStep;      // step inside the zones (mode 1)
  int32_t reserved;    // carried along, never read
  int32_t levelLimit;  // levels whose sub-band borders get zones; negative: all
};

class QOR_API QORWaveletCompression {
 public:
  QORWaveletCompression();
  ~QORWaveletCompression();
  QORWaveletCompression& operator=(const QORWaveletCompression&);

  // Wavelet types: 0, 1 CDF 9/7 (two normalisations), 2 LeGall 5/3, 3 scaled
  // 5/3, 4 Haar, 5 and 6 2x2 block minimum and maximum. The integer forms take
  // types 2 and 4 and restore bit for bit. Levels fromLevel..toLevel-1 run;
  // a negative toLevel means every level. Result: 1, or 0 for an unsupported
  // type, a null image or scratch memory that cannot be had (the image is
  // then untouched).
  static unsigned char Transform_32f(float* image, int width, int height, int type, int fromLevel,
                                     int toLevel);
  static unsigned char ReverseTransform_32f(float* image, int width, int height, int type,
                                            int fromLevel, int toLevel);
  static unsigned char Transform_32(int* image, int width, int height, int type, int fromLevel,
                                    int toLevel);
  static unsigned char ReverseTransform_32(int* image, int width, int height, int type,
                                           int fromLevel, int toLevel);
  // Not supported: always 0, the image is untouched.
  static unsigned char Transform_16(short* image, int width, int height, int type, int fromLevel,
                                    int toLevel);
  static unsigned char ReverseTransform_16(short* image, int width, int height, int type,
                                           int fromLevel, int toLevel);
  static unsigned char Transform_8(char* image, int width, int height, int type, int fromLevel,
                                   int toLevel);
  static unsigned char ReverseTransform_8(char* image, int width, int height, int type,
                                          int fromLevel, int toLevel);

  // Quantisation of float coefficients to integers (mode 0 uniform, mode 1
  // with zones along the sub-band borders) and back. remainder may be null;
  // otherwise *remainder addresses width*height floats.
  static bool Quantize_32f(const float* coefficients, int width, int height, int* output,
                           int mode, QORWavelet_QINFO info, float** remainder);
  static bool Restore_32f(const int* values, int width, int height, float* output, int mode,
                          QORWavelet_QINFO info);

  // Lossless coding. method: 1 bit-plane, 2 Huffman, 4 run-length, 8 range, or
  // the chains 3, 5, 6, 7, 9, 12, 13 (int images); 2, 4, 6, 8, 12 (byte
  // images). Result: the stream length or, decoding, the value count; -1 on
  // an unaccepted method, bad sizes, a bad stream or memory that cannot be
  // had (no exception leaves these functions). The encoders are not
  // told the size of out: 12 * width * height + 1024 bytes always suffice for
  // Encode_32, 3 * width * height + 1024 for Encode_8.
  // Decoding with inLength >= 0 never reads past inLength, and a stream that
  // does not hold every byte its encoder wrote gives -1. The Decode_32 form
  // without inLength (or with a negative one) reads only the bytes a valid
  // stream describes, never past its end; on a damaged stream it may read
  // further or fail, but it returns -1 rather than throwing, and allocates no
  // more than width and height imply.
  static int Encode_32(const int* image, int width, int height, unsigned char* out, int method,
                       int outerLevel, int innerLevel);
  static int Decode_32(const unsigned char* in, int inLength, int width, int height, int* image,
                       int method, int outerLevel, int innerLevel);
  static int Decode_32(const unsigned char* in, int width, int height, int* image, int method,
                       int outerLevel, int innerLevel);
  static int Encode_8(const char* image, int width, int height, unsigned char* out, int method,
                      int outerLevel, int innerLevel);
  static int Decode_8(const unsigned char* in, int inLength, int width, int height, char* image,
                      int method, int outerLevel, int innerLevel);
  static int Encode_16(const short* image, int width, int height, unsigned char* out, int method,
                       int outerLevel, int innerLevel);
  static int Decode_16(const unsigned char* in, int inLength, int width, int height, short* image,
                       int method, int outerLevel, int innerLevel);

  // Copies the visible part of the bw x bh block at (x, y), packed with the
  // visible width as stride; a block reaching outside the image is zeroed
  // first. Result: the number of elements copied.
  static int GetBlock_32(const int* image, int width, int height, int* block, int x, int y,
                         int bw, int bh);
  static int GetBlock_32f(const float* image, int width, int height, float* block, int x, int y,
                          int bw, int bh);
  static int GetBlock_16(const short* image, int width, int height, short* block, int x, int y,
                         int bw, int bh);
  static int GetBlock_8(const char* image, int width, int height, char* block, int x, int y,
                        int bw, int bh);
};

#endif
