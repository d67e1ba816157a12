/*
 * Turns float coefficients into 32-bit integers by scaling with the reciprocal of a step and
 * truncating toward zero, and back by multiplying with the step. The public methods choose by mode
 * between one step for the whole image and a second step near band borders, and by type whether
 * negatives are lowered by one to keep their sign. Both choices end in the Quantize and Restore
 * templates, which work value by value or in SSE2 blocks and ask BandZones which step holds.
 * Restoring needs the same mode and info as quantising.
 */
#include "wavelet/quantise/QORWaveletQuantise.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "wavelet/transform/QORWaveletLevels.h"

namespace qor::wavelet {

namespace {

// The first float above the int32 range; INT32_MAX itself has no exact float form.
constexpr float kTwo31 = 2147483648.0f;

// Restores -1 of the block types: a negative value of negligible size that
// keeps the position flag of its sign.
float TinyNegative() {
  const uint32_t bits = 0x81391D15u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// m must not be 0: the constructor returns early for it and LevelOf handles the origin separately.
uint32_t FloorLog2(uint32_t m) { return 31u - static_cast<uint32_t>(std::countl_zero(m)); }

// Adds in unsigned arithmetic, since signed overflow would be undefined.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The ranges are half-open, so buffers that merely touch do not overlap.
bool Overlap(const void* a, const void* b, size_t bytes) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y + bytes && y < x + bytes;
}

// Sixteen at a time, with the same product, truncation and saturation as
// QuantizeValue.
void QuantizeBlocks(const float* c, size_t n, int32_t* out, float reciprocal, bool minMax, size_t& done) {
  const __m128 r = _mm_set1_ps(reciprocal), hi = _mm_set1_ps(kTwo31), lo = _mm_set1_ps(-kTwo31);
  const __m128i maxv = _mm_set1_epi32(INT32_MAX), minv = _mm_set1_epi32(-INT32_MAX);
  const __m128 zero = _mm_setzero_ps();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (size_t j = i; j < i + 16; j += 4) {
      const __m128 x = _mm_loadu_ps(c + j);
      const __m128 p = _mm_mul_ps(x, r);
      // Lanes out of range and NaN lanes convert to INT32_MIN here; the three masks below replace
      // them.
      __m128i q = _mm_cvttps_epi32(p);
      const __m128i big = _mm_castps_si128(_mm_cmpge_ps(p, hi));
      const __m128i small = _mm_castps_si128(_mm_cmple_ps(p, lo));
      const __m128i nan = _mm_castps_si128(_mm_cmpunord_ps(p, p));
      q = _mm_or_si128(_mm_andnot_si128(big, q), _mm_and_si128(big, maxv));
      q = _mm_or_si128(_mm_andnot_si128(small, q), _mm_and_si128(small, minv));
      // NaN compares false in both range tests, so its lanes reach this point unchanged and become
      // 0.
      q = _mm_andnot_si128(nan, q);
      if (minMax) {
        // Lower negatives by one, except what is already at the floor.
        const __m128i neg = _mm_castps_si128(_mm_cmplt_ps(x, zero));
        const __m128i floor = _mm_cmpeq_epi32(q, minv);
        q = _mm_add_epi32(q, _mm_andnot_si128(floor, neg));  // neg lanes are -1
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), q);
    }
  }
  // The caller's scalar loop takes over here: for n = 37 it handles the last 5 values.
  done = i;
}

template <bool Bands>
void Quantize(const float* c, int32_t w, int32_t h, int32_t* out, const QORWavelet_QINFO& q,
              float* remainder, bool minMax) {
  if (w <= 0 || h <= 0) return;
  const size_t n = size_t(w) * size_t(h);
  const float rStep = 1.0f / q.step;
  size_t start = 0;
  // Remainders need the scalar loop, and so do overlapping buffers, where loading four values at
  // once could miss a store the scalar order makes first.
  if constexpr (!Bands) {
    if (!remainder && !Overlap(c, out, n * sizeof(float)))
      QuantizeBlocks(c, n, out, rStep, minMax, start);
    for (size_t i = start; i < n; ++i) {
      // Copied before out[i] is stored, so the remainder still sees the coefficient when both
      // buffers are the same.
      const float x = c[i];
      out[i] = QuantizeValue(x, rStep, minMax);
      // fmod keeps the sign of x, and the min-max shift does not affect it: -7.5 with step 2 gives
      // -3 (min-max -4) and remainder -1.5.
      if (remainder) remainder[i] = std::fmod(x, q.step);
    }
  } else {
    const BandZones zones(w, h, q);
    const float rZone = 1.0f / q.zoneStep;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        const bool zone = zones.InZone(x, y);
        const float v = c[i];
        out[i] = QuantizeValue(v, zone ? rZone : rStep, minMax);
        if (remainder) remainder[i] = std::fmod(v, zone ? q.zoneStep : q.step);
      }
  }
}

template <bool Bands>
void Restore(const int32_t* v, int32_t w, int32_t h, float* out, const QORWavelet_QINFO& q, bool minMax) {
  if (w <= 0 || h <= 0) return;
  if constexpr (!Bands) {
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i) out[i] = RestoreValue(v[i], q.step, minMax);
  } else {
    const BandZones zones(w, h, q);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        out[i] = RestoreValue(v[i], zones.InZone(x, y) ? q.zoneStep : q.step, minMax);
      }
  }
}

}  // namespace

// NaN and out-of-range products are sorted out before the cast, which would be undefined for them.
// Results stay within -INT32_MAX..INT32_MAX.
int32_t QuantizeValue(float c, float reciprocal, bool minMax) {
  const float p = c * reciprocal;
  int32_t v;
  if (std::isnan(p))
    v = 0;
  else if (p >= kTwo31)
    v = INT32_MAX;
  else if (p <= -kTwo31)
    v = -INT32_MAX;
  else
    v = static_cast<int32_t>(p);  // in range: truncation toward zero
  // Tests c rather than v, so a small negative that truncated to 0 becomes -1 and stays distinct
  // from a positive one. The floor is left alone.
  if (minMax && c < 0.0f && v > -INT32_MAX) v -= 1;
  return v;
}

// Undoes the shift by adding one: -4 with step 2 gives -6. For -1 that would give a zero without
// its sign, hence the tiny negative.
float RestoreValue(int32_t v, float step, bool minMax) {
  if (!minMax || v >= 0) return static_cast<float>(v) * step;
  if (v == -1) return TinyNegative();
  return static_cast<float>(v + 1) * step;
}

BandZones::BandZones(int32_t w, int32_t h, const QORWavelet_QINFO& q) {
  const uint32_t m = std::max(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  if (m == 0) return;
  // Base-2 logarithm of the longer side, rounded up: 5 and 8 both give 3, and 1 gives 0.
  L_ = FloorLog2(m) + ((m & (m - 1)) ? 1 : 0);
  int32_t f = 0;
  bool even = false;
  // A negative limit turns into a huge unsigned one, so L_ alone bounds the levels.
  uint32_t limit = static_cast<uint32_t>(q.levelLimit);
  switch (q.type) {
    case -1: limit = 0; break;
    case 0: case 1: f = 4; break;
    case 2: case 3: f = 2; break;
    case 4: case 5: case 6: f = 1; even = true; break;
    default: break;
  }
  levels_ = std::min(L_, limit);
  for (uint32_t k = 0; k < levels_; ++k) {
    wh_[k] = LevelSide(w, k + 1);
    hh_[k] = LevelSide(h, k + 1);
    wf_[k] = LevelSide(w, k);
    hf_[k] = LevelSide(h, k);
  }
  // The innermost level has no inner border; with 0 here the middle clauses of InZone stay false.
  wh_[levels_] = hh_[levels_] = 0;
  wf_[levels_] = LevelSide(w, levels_);
  hf_[levels_] = LevelSide(h, levels_);
  int32_t z = q.zoneWidth;
  for (uint32_t k = 0; k <= levels_; ++k) {
    // Each level passes half on to the next: zoneWidth 8 with f = 2 gives widths 5, 4, 3, 2 from
    // carried values 8, 5, 3, 2. Rounding up to even changes only the stored width.
    const int32_t half = WrapAdd(z, f) / 2;
    int32_t width = WrapAdd(WrapAdd(z, -half), f);
    if (even && (width & 1)) width = WrapAdd(width, 1);
    zone_[k] = width;
    z = half;
  }
}

uint32_t BandZones::LevelOf(uint32_t x, uint32_t y) const {
  if (x == 0 && y == 0) return levels_;
  // The highest bit of the larger coordinate decides: with L_ = 3, 4..7 is level 0, 2..3 level 1
  // and 1 level 2, capped at levels_.
  return std::min(L_ - 1 - FloorLog2(std::max(x, y)), levels_);
}

// True within z of the outer edges or on either side of the inner border: wh_ 8, wf_ 16 and z 2
// select columns 0-1, 6-9 and from 14 on. Rows work alike, and one hit suffices.
bool BandZones::InZone(uint32_t x, uint32_t y) const {
  const uint32_t k = LevelOf(x, y);
  const uint32_t z = static_cast<uint32_t>(zone_[k]);
  // Unsigned on purpose: a bound that would fall below zero wraps high and
  // makes its clause false.
  return x < z || (wh_[k] - z <= x && x < wh_[k] + z) || x >= wf_[k] - z || y < z ||
         (hh_[k] - z <= y && y < hh_[k] + z) || y >= hf_[k] - z;
}

void QuantizeUniform_32f(const float* c, int32_t w, int32_t h, int32_t* out, const QORWavelet_QINFO& q,
                         float* r) {
  Quantize<false>(c, w, h, out, q, r, false);
}
void QuantizeUniformMinMax_32f(const float* c, int32_t w, int32_t h, int32_t* out,
                               const QORWavelet_QINFO& q, float* r) {
  Quantize<false>(c, w, h, out, q, r, true);
}
void QuantizeBands_32f(const float* c, int32_t w, int32_t h, int32_t* out, const QORWavelet_QINFO& q,
                       float* r) {
  Quantize<true>(c, w, h, out, q, r, false);
}
void QuantizeBandsMinMax_32f(const float* c, int32_t w, int32_t h, int32_t* out,
                             const QORWavelet_QINFO& q, float* r) {
  Quantize<true>(c, w, h, out, q, r, true);
}
void RestoreUniform_32f(const int32_t* v, int32_t w, int32_t h, float* out, const QORWavelet_QINFO& q) {
  Restore<false>(v, w, h, out, q, false);
}
void RestoreUniformMinMax_32f(const int32_t* v, int32_t w, int32_t h, float* out,
                              const QORWavelet_QINFO& q) {
  Restore<false>(v, w, h, out, q, true);
}
void RestoreBands_32f(const int32_t* v, int32_t w, int32_t h, float* out, const QORWavelet_QINFO& q) {
  Restore<true>(v, w, h, out, q, false);
}
void RestoreBandsMinMax_32f(const int32_t* v, int32_t w, int32_t h, float* out,
                            const QORWavelet_QINFO& q) {
  Restore<true>(v, w, h, out, q, true);
}

}  // namespace qor::wavelet

using namespace qor::wavelet;

namespace {
bool IsMinMax(int32_t type) { return type == 5 || type == 6; }
}  // namespace

// The remainder is optional: a null remainder or *remainder skips it, otherwise *remainder must
// already hold width * height floats. An empty size writes nothing and still returns true.
bool QORWaveletCompression::Quantize_32f(const float* coefficients, int width, int height, int* output,
                                         int mode, QORWavelet_QINFO info, float** remainder) {
  if (mode != 0 && mode != 1) return false;
  if (!coefficients || !output) return false;
  float* r = remainder ? *remainder : nullptr;
  const bool mm = IsMinMax(info.type);
  if (mode == 0)
    (mm ? QuantizeUniformMinMax_32f : QuantizeUniform_32f)(coefficients, width, height, output, info, r);
  else
    (mm ? QuantizeBandsMinMax_32f : QuantizeBands_32f)(coefficients, width, height, output, info, r);
  return true;
}

// The fraction lost in truncation is not added back: 7.5 quantised with step 2 returns as 6.
bool QORWaveletCompression::Restore_32f(const int* values, int width, int height, float* output, int mode,
                                        QORWavelet_QINFO info) {
  if (mode != 0 && mode != 1) return false;
  if (!values || !output) return false;
  const bool mm = IsMinMax(info.type);
  if (mode == 0)
    (mm ? RestoreUniformMinMax_32f : RestoreUniform_32f)(values, width, height, output, info);
  else
    (mm ? RestoreBandsMinMax_32f : RestoreBands_32f)(values, width, height, output, info);
  return true;
}
