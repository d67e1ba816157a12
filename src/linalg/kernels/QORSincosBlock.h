// The coefficient block of the sine and cosine forms: constant, 32-byte
// aligned, complete before anything can read it.
#ifndef QOR_linalg_kernels_QORSincosBlock_h
#define QOR_linalg_kernels_QORSincosBlock_h

#include <cstdint>

namespace qor::linalg {

// Row order of the constants in both the 2-wide and the 4-wide part.
enum SincosConstant { kC0, kC1, kC2, kC3, kC4, kC5, kS0, kS1, kS2, kS3, kS4, kS5, kPiOver8, kEightOverPi, kHalfRoot2 };

}  // namespace qor::linalg

// Internal to each file: the files built with wider instruction sets include
// this, and a shared inline copy from them could be picked for everyone.
namespace {

constexpr uint64_t kSincosBits[15] = {
    0x3FF0000000000000, 0xBFDFFFFFFFFFFF8D, 0x3FA5555555544569, 0xBF56C16C1314D8BB, 0x3EFA01949C868C50,
    0xBE926DBEBC3C2221, 0x3FF0000000000000, 0xBFC5555555555529, 0x3F81111111108003, 0xBF2A01A016DB44AC,
    0x3EC71DDB221AF4BE, 0xBE5AD02E10CD4EA9, 0x3FD921FB54442D18, 0x40045F306DC9C883, 0x3FE6A09E667F3BCD};

constexpr double SincosValue(int c) { return __builtin_bit_cast(double, kSincosBits[c]); }

}  // namespace

namespace qor::linalg {

struct SincosBlock {
  alignas(32) double two[15][2];  // for the 2-lane forms
  uint64_t signMask[2];
  alignas(32) double four[15][4];  // for the AVX form
  // First 1, 2, 3, 4 lanes; lanes 1-3, 2-3, 3.
  alignas(32) uint64_t masks[7][4];
};

// The SSE4.1 loop of QORSincosArray.
void SincosSSE41(const double* x, double* cosine, double* sine, int count);

}  // namespace qor::linalg

#endif
