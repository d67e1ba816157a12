#include "wavelet/transform/QORWaveletTransform.h"

#include <algorithm>
#include <xmmintrin.h>

#include <cstddef>
#include <memory>

#include "QORMathematics/QORWaveletCompression.h"
#include "wavelet/transform/QORWaveletLiftFloat.h"
#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/QORWaveletMinMax.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"

namespace qor::wavelet {

uint32_t LevelCount(int32_t width, int32_t height) {
  const int64_t m = std::max<int64_t>(std::max(width, height), 1);
  uint32_t levels = 0;
  while ((int64_t{1} << levels) < m) ++levels;
  return levels;
}

namespace {

template <class T>
struct LineKernels {
  void (*one)(T*, int32_t, ptrdiff_t);
  void (*four)(T*, int32_t, ptrdiff_t, ptrdiff_t);  // null: portable road
  void (*sixteen)(T*, int32_t, ptrdiff_t) = nullptr;  // adjacent lines of a strip
};

template <class T>
struct Kernels {
  LineKernels<T> forward, inverse;
  BlockKernel blockForward = nullptr, blockInverse = nullptr;  // types 5 and 6
  bool fused = false;  // levels through the strip road below
};

// Lines shorter than this go to the portable kernel on the SSE2 road too.
constexpr int32_t kShortLine = 8;

template <class T>
void Lines(const LineKernels<T>& k, T* first, int32_t count, int32_t n, ptrdiff_t stride,
           ptrdiff_t lineStep) {
  int32_t i = 0;
  if (k.four && n >= kShortLine)
    for (; i + 4 <= count; i += 4) k.four(first + i * lineStep, n, stride, lineStep);
  for (; i < count; ++i) k.one(first + i * lineStep, n, stride);
}

// Even samples first, in their order, then the odd ones.
template <class T>
void Deinterleave(T* x, int32_t n, ptrdiff_t stride, T* scratch) {
  for (int32_t i = 0; i < n; ++i) scratch[(i & 1) ? (i + n) / 2 : i / 2] = x[i * stride];
  for (int32_t i = 0; i < n; ++i) x[i * stride] = scratch[i];
}

template <class T>
void Interleave(T* x, int32_t n, ptrdiff_t stride, T* scratch) {
  for (int32_t i = 0; i < n; ++i) scratch[i] = x[((i & 1) ? (i + n) / 2 : i / 2) * stride];
  for (int32_t i = 0; i < n; ++i) x[i * stride] = scratch[i];
}

// Columns are rearranged kColumnGroup at a time, so that each row is read
// and written in one short contiguous piece rather than one sample per cache
// line; the scratch holds that many samples of every row, row after row (a
// column-major scratch would put its rows a power of two apart for
// power-of-two images, all on a few cache sets).
constexpr int32_t kColumnGroup = 16;

template <bool Inverse, class T>
void Columns(T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  int32_t c = 0;
  for (; c + kColumnGroup <= cw; c += kColumnGroup) {
    for (int32_t i = 0; i < ch; ++i) {
      const int32_t j = (i & 1) ? (i + ch) / 2 : i / 2;
      const T* row = image + (Inverse ? j : i) * width + c;
      T* at = scratch + (Inverse ? i : j) * kColumnGroup;
      for (int32_t g = 0; g < kColumnGroup; ++g) at[g] = row[g];
    }
    for (int32_t i = 0; i < ch; ++i) {
      T* row = image + i * width + c;
      for (int32_t g = 0; g < kColumnGroup; ++g) row[g] = scratch[i * kColumnGroup + g];
    }
  }
  for (; c < cw; ++c) (Inverse ? Interleave<T> : Deinterleave<T>)(image + c, ch, width, scratch);
}

template <class T>
void ForwardLevel(const Kernels<T>& k, T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  if (k.blockForward) {
    if constexpr (std::is_same_v<T, float>) k.blockForward(image, cw, ch, width);
  } else {
    Lines(k.forward, image, ch, cw, 1, width);
    Lines(k.forward, image, cw, ch, width, 1);
  }
  for (int32_t r = 0; r < ch; ++r) Deinterleave(image + r * width, cw, 1, scratch);
  Columns<false>(image, width, cw, ch, scratch);
}

template <class T>
void InverseLevel(const Kernels<T>& k, T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  for (int32_t r = 0; r < ch; ++r) Interleave(image + r * width, cw, 1, scratch);
  Columns<true>(image, width, cw, ch, scratch);
  if (k.blockInverse) {
    if constexpr (std::is_same_v<T, float>) k.blockInverse(image, cw, ch, width);
  } else {
    Lines(k.inverse, image, cw, ch, width, 1);
    Lines(k.inverse, image, ch, cw, 1, width);
  }
}

// Where sample i of an n-sample line goes when the line is split into its
// even samples, then its odd ones.
inline int32_t SplitAt(int32_t i, int32_t n) { return (i & 1) ? (i + n) / 2 : i / 2; }

// The strip road of a level whose sides are both at least kShortLine. Each
// pass moves a piece of the image into the scratch (four rows side by side,
// or a strip of up to kStrip columns), runs the four-line kernels there on
// contiguous samples, and writes it back already split into sub-bands, so a
// level reads and writes the image twice whatever its width. Every line sees
// the same kernel as on the line-by-line road (groups of four from the first
// line, the rest one by one) with the same operations in the same order: the
// lifting of a column does not depend on where the row split has put it.
constexpr int32_t kStrip = 16;

// Four rows of 4-byte samples to and from the scratch's sample-major layout
// (scratch[4i + j] is sample i of row j), four samples of each row at a time
// through 4x4 transposes; `split` rows hold their even samples first, then
// their odd ones. Only bits move, so the float shuffles serve ints too.
template <class T>
void GatherRows(const T* rows, ptrdiff_t width, int32_t n, bool split, T* scratch) {
  static_assert(sizeof(T) == 4);
  const float* r0 = reinterpret_cast<const float*>(rows);
  float* out = reinterpret_cast<float*>(scratch);
  auto load = [&](int32_t j, int32_t at) { return _mm_loadu_ps(r0 + j * width + at); };
  int32_t i = 0;
  if (split) {
    const int32_t h0 = (n + 1) / 2;
    for (int32_t m = 0; m + 4 <= n / 2; m += 4, i += 8) {
      __m128 e0 = load(0, m), e1 = load(1, m), e2 = load(2, m), e3 = load(3, m);
      __m128 o0 = load(0, h0 + m), o1 = load(1, h0 + m), o2 = load(2, h0 + m), o3 = load(3, h0 + m);
      _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
      _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
      float* q = out + 4 * (2 * m);
      _mm_storeu_ps(q, e0), _mm_storeu_ps(q + 4, o0), _mm_storeu_ps(q + 8, e1), _mm_storeu_ps(q + 12, o1);
      _mm_storeu_ps(q + 16, e2), _mm_storeu_ps(q + 20, o2), _mm_storeu_ps(q + 24, e3), _mm_storeu_ps(q + 28, o3);
    }
  } else {
    for (; i + 4 <= n; i += 4) {
      __m128 a = load(0, i), b = load(1, i), c = load(2, i), d = load(3, i);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      _mm_storeu_ps(out + 4 * i, a), _mm_storeu_ps(out + 4 * i + 4, b);
      _mm_storeu_ps(out + 4 * i + 8, c), _mm_storeu_ps(out + 4 * i + 12, d);
    }
  }
  for (; i < n; ++i) {
    const int32_t from = split ? SplitAt(i, n) : i;
    for (int32_t j = 0; j < 4; ++j) scratch[4 * i + j] = rows[j * width + from];
  }
}

template <class T>
void ScatterRows(T* rows, ptrdiff_t width, int32_t n, bool split, const T* scratch) {
  static_assert(sizeof(T) == 4);
  float* r0 = reinterpret_cast<float*>(rows);
  const float* in = reinterpret_cast<const float*>(scratch);
  auto store = [&](int32_t j, int32_t at, __m128 v) { _mm_storeu_ps(r0 + j * width + at, v); };
  int32_t i = 0;
  if (split) {
    const int32_t h0 = (n + 1) / 2;
    for (int32_t m = 0; m + 4 <= n / 2; m += 4, i += 8) {
      const float* q = in + 4 * (2 * m);
      __m128 e0 = _mm_loadu_ps(q), o0 = _mm_loadu_ps(q + 4), e1 = _mm_loadu_ps(q + 8), o1 = _mm_loadu_ps(q + 12);
      __m128 e2 = _mm_loadu_ps(q + 16), o2 = _mm_loadu_ps(q + 20), e3 = _mm_loadu_ps(q + 24),
             o3 = _mm_loadu_ps(q + 28);
      _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
      _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
      store(0, m, e0), store(1, m, e1), store(2, m, e2), store(3, m, e3);
      store(0, h0 + m, o0), store(1, h0 + m, o1), store(2, h0 + m, o2), store(3, h0 + m, o3);
    }
  } else {
    for (; i + 4 <= n; i += 4) {
      __m128 a = _mm_loadu_ps(in + 4 * i), b = _mm_loadu_ps(in + 4 * i + 4);
      __m128 c = _mm_loadu_ps(in + 4 * i + 8), d = _mm_loadu_ps(in + 4 * i + 12);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      store(0, i, a), store(1, i, b), store(2, i, c), store(3, i, d);
    }
  }
  for (; i < n; ++i) {
    const int32_t to = split ? SplitAt(i, n) : i;
    for (int32_t j = 0; j < 4; ++j) rows[j * width + to] = scratch[4 * i + j];
  }
}

template <bool Inverse, class T>
void RowsByFour(const LineKernels<T>& k, T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  int32_t r = 0;
  for (; r + 4 <= ch; r += 4) {
    T* rows = image + r * width;
    GatherRows(rows, width, cw, Inverse, scratch);
    k.four(scratch, cw, 4, 1);
    ScatterRows(rows, width, cw, !Inverse, scratch);
  }
  for (; r < ch; ++r) {
    T* row = image + r * width;
    if (Inverse) Interleave(row, cw, 1, scratch);
    k.one(row, cw, 1);
    if (!Inverse) Deinterleave(row, cw, 1, scratch);
  }
}

// One row piece of a strip: g samples, whole vectors when g is a multiple
// of four. Rows of a strip lie a whole row apart, beyond the reach of the
// hardware prefetch, so the row `ahead` is asked for explicitly.
template <class T>
inline void CopyPiece(T* to, const T* from, int32_t g, const T* ahead) {
  static_assert(sizeof(T) == 4);
  _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
  const float* f = reinterpret_cast<const float*>(from);
  float* t = reinterpret_cast<float*>(to);
  for (int32_t q = 0; q < g; q += 4) _mm_storeu_ps(t + q, _mm_loadu_ps(f + q));
}

constexpr int32_t kAhead = 32;  // rows

// Columns before the first strip that starts on a cache line, when every
// row starts on the same offset within a line (width a multiple of 16).
// Lines whose kernel must not change (the folded twins) are 16-byte aligned,
// so for them this is a whole number of four-column groups.
template <class T>
int32_t LeadColumns(const T* image, ptrdiff_t width) {
  if (width % 16 != 0) return 0;
  const auto offset = static_cast<int32_t>((reinterpret_cast<uintptr_t>(image) / sizeof(T)) % 16);
  return (16 - offset) % 16;
}

template <bool Inverse, class T>
void ColumnsByStrip(const LineKernels<T>& k, T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  auto strip = [&](int32_t c, int32_t g) {
    auto row = [&](int32_t i, bool split) {
      return image + (split ? SplitAt(std::min(i, ch - 1), ch) : std::min(i, ch - 1)) * width + c;
    };
    for (int32_t i = 0; i < ch; ++i) CopyPiece(scratch + i * g, row(i, Inverse), g, row(i + kAhead, Inverse));
    if (g == 16 && k.sixteen)
      k.sixteen(scratch, ch, 16);
    else
      for (int32_t q = 0; q < g; q += 4) k.four(scratch + q, ch, g, 1);
    for (int32_t i = 0; i < ch; ++i) CopyPiece(row(i, !Inverse), scratch + i * g, g, row(i + kAhead, !Inverse));
  };
  auto single = [&](int32_t c) {
    if (Inverse) Interleave(image + c, ch, width, scratch);
    k.one(image + c, ch, width);
    if (!Inverse) Deinterleave(image + c, ch, width, scratch);
  };
  int32_t c = 0;
  const int32_t lead = std::min(LeadColumns(image, width), cw);
  if (lead >= 4) strip(0, lead & ~3);
  for (c = lead & ~3; c < lead; ++c) single(c);
  while (cw - c >= 4) {
    const int32_t g = std::min(kStrip, (cw - c) & ~3);
    strip(c, g);
    c += g;
  }
  for (; c < cw; ++c) single(c);
}

// True when the strip road may take this level.
template <class T>
bool ByStrips(const Kernels<T>& k, const LineKernels<T>& lines, int32_t cw, int32_t ch) {
  return k.fused && lines.four && cw >= kShortLine && ch >= kShortLine;
}

template <class T>
void ForwardStrips(const Kernels<T>& k, T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  RowsByFour<false>(k.forward, image, width, cw, ch, scratch);
  ColumnsByStrip<false>(k.forward, image, width, cw, ch, scratch);
}

template <class T>
void InverseStrips(const Kernels<T>& k, T* image, ptrdiff_t width, int32_t cw, int32_t ch, T* scratch) {
  ColumnsByStrip<true>(k.inverse, image, width, cw, ch, scratch);
  RowsByFour<true>(k.inverse, image, width, cw, ch, scratch);
}

// The rounding of the type 0 and 1 inverses tells the roads apart: the
// folded twins are kept for the aligned square power-of-two images that have
// always had them, so every image keeps its bits.
bool FoldedImage(const void* image, int32_t width, int32_t height) {
  return (reinterpret_cast<uintptr_t>(image) & 15) == 0 && width == height && width > 0 &&
         (width & (width - 1)) == 0;
}

struct RoadChoice {
  bool vectorised, folded, fused;
};

RoadChoice Choose(const void* image, int32_t width, int32_t height, Road road) {
  switch (road) {
    case Road::Portable: return {false, false, false};
    case Road::Sse2: return {true, true, false};
    default: return {true, FoldedImage(image, width, height), true};
  }
}

template <class T>
void Run(const Kernels<T>& k, T* image, int32_t width, int32_t height, int32_t fromLevel,
         int32_t toLevel, bool inverse) {
  const uint32_t levels = LevelCount(width, height);
  const uint32_t from = std::min(static_cast<uint32_t>(fromLevel), levels);
  const uint32_t to = toLevel < 0 ? levels : std::min(static_cast<uint32_t>(toLevel), levels);
  // One side non-positive: no level can run.
  if (width < 1 || height < 1) return;
  std::unique_ptr<T[]> scratch(new T[size_t(std::max(kColumnGroup, kStrip)) * std::max(width, height)]);
  if (!inverse) {
    for (uint32_t l = from; l != to; ++l) {
      const int32_t cw = LevelSide(width, l), ch = LevelSide(height, l);
      if (cw < 2 || ch < 2) break;  // final, even when to is larger
      if (ByStrips(k, k.forward, cw, ch))
        ForwardStrips(k, image, width, cw, ch, scratch.get());
      else
        ForwardLevel(k, image, width, cw, ch, scratch.get());
    }
  } else {
    for (uint32_t l = to; l > from; --l) {
      const int32_t cw = LevelSide(width, l - 1), ch = LevelSide(height, l - 1);
      if (cw < 2 || ch < 2) continue;  // never ran forward
      if (ByStrips(k, k.inverse, cw, ch))
        InverseStrips(k, image, width, cw, ch, scratch.get());
      else
        InverseLevel(k, image, width, cw, ch, scratch.get());
    }
  }
}

bool FloatKernels(int32_t type, RoadChoice road, Kernels<float>& k) {
  const bool vectorised = road.vectorised;
  k.fused = road.fused;
  switch (type) {
    case 0:
      k.forward = {Cdf97Forward0, vectorised ? sse2::Cdf97Forward0 : nullptr,
                 vectorised ? sse2::Cdf97Forward0x16 : nullptr};
      k.inverse = {Cdf97Inverse0, vectorised ? (road.folded ? sse2::Cdf97Inverse0 : sse2::Cdf97Inverse0Unfolded) : nullptr,
                 vectorised ? (road.folded ? sse2::Cdf97Inverse0x16 : sse2::Cdf97Inverse0Unfoldedx16) : nullptr};
      return true;
    case 1:
      k.forward = {Cdf97Forward1, vectorised ? sse2::Cdf97Forward1 : nullptr,
                 vectorised ? sse2::Cdf97Forward1x16 : nullptr};
      k.inverse = {Cdf97Inverse1, vectorised ? (road.folded ? sse2::Cdf97Inverse1 : sse2::Cdf97Inverse1Unfolded) : nullptr,
                 vectorised ? (road.folded ? sse2::Cdf97Inverse1x16 : sse2::Cdf97Inverse1Unfoldedx16) : nullptr};
      return true;
    case 2:
      k.forward = {LeGallForward32f, vectorised ? sse2::LeGallForward32f : nullptr,
                 vectorised ? sse2::LeGallForward32fx16 : nullptr};
      k.inverse = {LeGallInverse32f, vectorised ? sse2::LeGallInverse32f : nullptr,
                 vectorised ? sse2::LeGallInverse32fx16 : nullptr};
      return true;
    case 3:
      k.forward = {LeGallScaledForward32f, vectorised ? sse2::LeGallScaledForward32f : nullptr,
                 vectorised ? sse2::LeGallScaledForward32fx16 : nullptr};
      k.inverse = {LeGallScaledInverse32f, vectorised ? sse2::LeGallScaledInverse32f : nullptr,
                 vectorised ? sse2::LeGallScaledInverse32fx16 : nullptr};
      return true;
    case 4:
      k.forward = {HaarForward32f, vectorised ? sse2::HaarForward32f : nullptr,
                 vectorised ? sse2::HaarForward32fx16 : nullptr};
      k.inverse = {HaarInverse32f, vectorised ? sse2::HaarInverse32f : nullptr,
                 vectorised ? sse2::HaarInverse32fx16 : nullptr};
      return true;
    case 5:
      k.blockForward = vectorised ? sse2::MinForward : MinForward;
      k.blockInverse = vectorised ? sse2::MinInverse : MinInverse;
      return true;
    case 6:
      k.blockForward = vectorised ? sse2::MaxForward : MaxForward;
      k.blockInverse = vectorised ? sse2::MaxInverse : MaxInverse;
      return true;
    default:
      return false;
  }
}

bool IntKernels(int32_t type, RoadChoice road, Kernels<int32_t>& k) {
  const bool vectorised = road.vectorised;
  k.fused = road.fused;
  switch (type) {
    case 2:
      k.forward = {LeGallForward32, vectorised ? sse2::LeGallForward32 : nullptr};
      k.inverse = {LeGallInverse32, vectorised ? sse2::LeGallInverse32 : nullptr};
      return true;
    case 4:
      k.forward = {STransformForward32, vectorised ? sse2::STransformForward32 : nullptr};
      k.inverse = {STransformInverse32, vectorised ? sse2::STransformInverse32 : nullptr};
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TransformFloat(float* image, int32_t width, int32_t height, int32_t type, int32_t fromLevel,
                    int32_t toLevel, bool inverse, Road road) {
  Kernels<float> k{};
  if (!FloatKernels(type, Choose(image, width, height, road), k) || !image) return false;
  Run(k, image, width, height, fromLevel, toLevel, inverse);
  return true;
}

bool TransformInt(int32_t* image, int32_t width, int32_t height, int32_t type, int32_t fromLevel,
                  int32_t toLevel, bool inverse, Road road) {
  Kernels<int32_t> k{};
  if (!IntKernels(type, Choose(image, width, height, road), k) || !image) return false;
  Run(k, image, width, height, fromLevel, toLevel, inverse);
  return true;
}

}  // namespace qor::wavelet

using qor::wavelet::TransformFloat;
using qor::wavelet::TransformInt;

QORWaveletCompression::QORWaveletCompression() = default;
QORWaveletCompression::~QORWaveletCompression() = default;
QORWaveletCompression& QORWaveletCompression::operator=(const QORWaveletCompression&) = default;

unsigned char QORWaveletCompression::Transform_32f(float* image, int width, int height, int type,
                                                   int fromLevel, int toLevel) {
  return TransformFloat(image, width, height, type, fromLevel, toLevel, false);
}
unsigned char QORWaveletCompression::ReverseTransform_32f(float* image, int width, int height,
                                                          int type, int fromLevel, int toLevel) {
  return TransformFloat(image, width, height, type, fromLevel, toLevel, true);
}
unsigned char QORWaveletCompression::Transform_32(int* image, int width, int height, int type,
                                                  int fromLevel, int toLevel) {
  return TransformInt(image, width, height, type, fromLevel, toLevel, false);
}
unsigned char QORWaveletCompression::ReverseTransform_32(int* image, int width, int height,
                                                         int type, int fromLevel, int toLevel) {
  return TransformInt(image, width, height, type, fromLevel, toLevel, true);
}
unsigned char QORWaveletCompression::Transform_16(short*, int, int, int, int, int) { return 0; }
unsigned char QORWaveletCompression::ReverseTransform_16(short*, int, int, int, int, int) {
  return 0;
}
unsigned char QORWaveletCompression::Transform_8(char*, int, int, int, int, int) { return 0; }
unsigned char QORWaveletCompression::ReverseTransform_8(char*, int, int, int, int, int) {
  return 0;
}
