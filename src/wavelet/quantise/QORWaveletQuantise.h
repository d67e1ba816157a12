// Quantisation of float wavelet coefficients to integers and back, behind
// QORWaveletCompression::Quantize_32f and Restore_32f. Mode 0 uses one step;
// mode 1 a second step in zones along the sub-band borders, whose widths
// follow the support of the wavelet filter. Types 5 and 6 (block extremes,
// whose signs carry positions) lower negative values by one more step.
#ifndef QOR_wavelet_quantise_QORWaveletQuantise_h
#define QOR_wavelet_quantise_QORWaveletQuantise_h

#include <cstdint>

#include "QORMathematics/QORWaveletCompression.h"

namespace qor::wavelet {

// c * (1 / step) truncated toward zero. Products beyond the 32-bit range
// saturate to +-(2^31 - 1) and NaN gives 0: the most negative int is never
// produced (the bit-plane coder cannot code it).
int32_t QuantizeValue(float c, float reciprocal, bool minMax);
float RestoreValue(int32_t v, float step, bool minMax);

void QuantizeUniform_32f(const float* c, int32_t w, int32_t h, int32_t* out, const QORWavelet_QINFO& q,
                         float* remainder);
void QuantizeUniformMinMax_32f(const float* c, int32_t w, int32_t h, int32_t* out,
                               const QORWavelet_QINFO& q, float* remainder);
void QuantizeBands_32f(const float* c, int32_t w, int32_t h, int32_t* out, const QORWavelet_QINFO& q,
                       float* remainder);
void QuantizeBandsMinMax_32f(const float* c, int32_t w, int32_t h, int32_t* out,
                             const QORWavelet_QINFO& q, float* remainder);
void RestoreUniform_32f(const int32_t* v, int32_t w, int32_t h, float* out, const QORWavelet_QINFO& q);
void RestoreUniformMinMax_32f(const int32_t* v, int32_t w, int32_t h, float* out,
                              const QORWavelet_QINFO& q);
void RestoreBands_32f(const int32_t* v, int32_t w, int32_t h, float* out, const QORWavelet_QINFO& q);
void RestoreBandsMinMax_32f(const int32_t* v, int32_t w, int32_t h, float* out,
                            const QORWavelet_QINFO& q);

// The zone layout of mode 1: which coefficients use the zone step.
class BandZones {
 public:
  BandZones(int32_t w, int32_t h, const QORWavelet_QINFO& q);
  bool InZone(uint32_t x, uint32_t y) const;
  uint32_t Levels() const { return levels_; }
  uint32_t LevelOf(uint32_t x, uint32_t y) const;
  int32_t ZoneWidth(uint32_t level) const { return zone_[level]; }

 private:
  uint32_t L_ = 0, levels_ = 0;
  // Per level k = 0..levels: split between the low and high halves and the
  // extent of the level, per axis, and the zone width.
  uint32_t wh_[34] = {}, hh_[34] = {}, wf_[34] = {}, hf_[34] = {};
  int32_t zone_[34] = {};
};

}  // namespace qor::wavelet

#endif
