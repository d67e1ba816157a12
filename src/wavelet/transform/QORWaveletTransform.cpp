/*
 * Takes an image apart into wavelet sub-bands in place, level after level, or puts it back
 * together. The class methods at the end call TransformFloat or TransformInt, which choose a road
 * for the image, fill a Kernels for the type and pass it to Run. Run walks the levels upwards for
 * the forward direction and downwards for the inverse, either through LevelByLines or through
 * ForwardLevel and InverseLevel, which lift and rearrange in separate passes. The scratch is
 * allocated once, before the first level.
 */
#include "wavelet/transform/QORWaveletTransform.h"

#include <algorithm>

#include <cstddef>
#include <memory>
#include <new>

#include "QORMathematics/QORWaveletCompression.h"
#include "wavelet/transform/QORWaveletLiftFloat.h"
#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/QORWaveletLineRoad.h"
#include "wavelet/transform/QORWaveletMinMax.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"

namespace qor::wavelet {

// The smallest number of doublings of 1 that reaches the longer side: 640 x 480 gives 10 (1024 >=
// 640), 512 x 512 gives 9, and a longer side of 1 or less gives 0. The shift is done in 64 bits
// because a side above 2^30 needs 2^31.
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
};

template <class T>
struct Kernels {
  LineKernels<T> forward, inverse;
  BlockKernel blockForward = nullptr, blockInverse = nullptr;  // types 5 and 6
  // The line road (QORWaveletLineRoad.h), when taken: it points into the
  // liftings, so a Kernels is filled in place and never copied.
  bool byLines = false;
  Lifting liftForward, liftInverse;
  LineRoad<T> lineForward, lineInverse;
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
  // The integer division serves both parities: for n = 5 the odd samples 1 and 3 go to 3 and 4,
  // behind three even ones; for n = 4 they go to 2 and 3.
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

// j is the place of row i in the split order; forward gathers row i into scratch row j, the
// inverse gathers row j into scratch row i. A whole group is gathered before any of it is written
// back, since the rows read and written are the same. The last cw % 16 columns go one by one.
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
    // BlockKernel takes float samples only, so this call must not be compiled for int32_t, where
    // the pointer stays null.
    if constexpr (std::is_same_v<T, float>) k.blockForward(image, cw, ch, width);
  } else {
    Lines(k.forward, image, ch, cw, 1, width);
    Lines(k.forward, image, cw, ch, width, 1);
  }
  for (int32_t r = 0; r < ch; ++r) Deinterleave(image + r * width, cw, 1, scratch);
  Columns<false>(image, width, cw, ch, scratch);
}

// Undoes ForwardLevel step by step from its end. The samples must be interleaved before lifting,
// as the kernels read line neighbours, and columns come before rows because the forward pass
// lifted them last.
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

// The rounding of the type 0 and 1 inverses tells the roads apart: the
// folded twins are kept for the aligned square power-of-two images that have
// always had them, so every image keeps its bits.
bool FoldedImage(const void* image, int32_t width, int32_t height) {
  // The address counts as well as the size, so the same pixels can get another answer in another
  // buffer. The bit test passes 256 (256 & 255 is 0) and rejects 384 (384 & 383 is 256); width > 0
  // is needed because 0 would pass it.
  return (reinterpret_cast<uintptr_t>(image) & 15) == 0 && width == height && width > 0 &&
         (width & (width - 1)) == 0;
}

struct RoadChoice {
  bool vectorised, folded, byLines;
};

// Only the default road looks at the image. The folded flag takes effect through the line road
// alone, as the other roads never read it after ByLines has stored it.
RoadChoice Choose(const void* image, int32_t width, int32_t height, Road road) {
  switch (road) {
    case Road::Portable: return {false, false, false};
    case Road::Sse2: return {true, true, false};
    default: return {true, FoldedImage(image, width, height), true};
  }
}

// False, with the image untouched, when the scratch cannot be had.
template <class T>
bool Run(const Kernels<T>& k, T* image, int32_t width, int32_t height, int32_t fromLevel,
         int32_t toLevel, bool inverse) {
  const uint32_t levels = LevelCount(width, height);
  const uint32_t from = std::min(static_cast<uint32_t>(fromLevel), levels);
  // The range is from up to but not including to. A negative toLevel means all levels, and a
  // larger one is cut to the count: 20 becomes 10 for a 640 x 480 image.
  const uint32_t to = toLevel < 0 ? levels : std::min(static_cast<uint32_t>(toLevel), levels);
  // One side non-positive: no level can run.
  if (width < 1 || height < 1) return true;
  if (k.byLines) {
    // Every level that runs lies within the region of level from.
    const LineScratch<T> scratch(std::max(2, LevelSide(width, from)), std::max(2, LevelSide(height, from)));
    if (!scratch.Made()) return false;
    // Tells whether the level ran: the forward loop stops at the first that did not, while the
    // inverse loop goes on to the larger levels.
    auto level = [&](uint32_t l) {
      const int32_t cw = LevelSide(width, l), ch = LevelSide(height, l);
      if (cw >= 2 && ch >= 2)
        LevelByLines(inverse ? k.lineInverse : k.lineForward, image, width, cw, ch, inverse, scratch);
      return cw >= 2 && ch >= 2;
    };
    if (!inverse) {
      for (uint32_t l = from; l != to; ++l)
        if (!level(l)) break;  // final, even when to is larger
    } else {
      // Counting l one above the level keeps the unsigned counter from wrapping when from is 0:
      // for to = 3 the levels run 2, 1, 0.
      for (uint32_t l = to; l > from; --l) level(l - 1);  // a level too small never ran forward
    }
    return true;
  }
  // Columns needs kColumnGroup samples for every row of the region and the row passes need one
  // line, so the longer side covers both. The product is formed in size_t to stay clear of 32-bit
  // overflow.
  std::unique_ptr<T[]> scratch(new (std::nothrow) T[size_t(kColumnGroup) * std::max(width, height)]);
  if (!scratch) return false;
  if (!inverse) {
    for (uint32_t l = from; l != to; ++l) {
      const int32_t cw = LevelSide(width, l), ch = LevelSide(height, l);
      if (cw < 2 || ch < 2) break;  // final, even when to is larger
      ForwardLevel(k, image, width, cw, ch, scratch.get());
    }
  } else {
    for (uint32_t l = to; l > from; --l) {
      const int32_t cw = LevelSide(width, l - 1), ch = LevelSide(height, l - 1);
      if (cw < 2 || ch < 2) continue;  // never ran forward
      InverseLevel(k, image, width, cw, ch, scratch.get());
    }
  }
  return true;
}

// The line road's kernels: the liftings (or the block kernels) and the runs.
template <class T>
void ByLines(Kernels<T>& k, RoadChoice road, bool lifted, typename LineRoad<T>::Run run) {
  k.byLines = road.byLines;
  k.lineForward.run = k.lineInverse.run = run;
  k.lineForward.folded = k.lineInverse.folded = road.folded;
  // The line road tells the two cases apart by a null lifting, so only one of lifting and block is
  // set here.
  if (lifted) {
    k.lineForward.lifting = &k.liftForward;
    k.lineInverse.lifting = &k.liftInverse;
  } else {
    k.lineForward.block = k.blockForward;
    k.lineInverse.block = k.blockInverse;
  }
}

// Types 0 to 4 set line kernels and types 5 and 6 only block kernels, which ForwardLevel and
// InverseLevel test first, so the null line kernels of those two are never called.
bool FloatKernels(int32_t type, RoadChoice road, Kernels<float>& k) {
  const bool vectorised = road.vectorised;
  switch (type) {
    case 0:
      k.forward = {Cdf97Forward0, vectorised ? sse2::Cdf97Forward0 : nullptr};
      k.inverse = {Cdf97Inverse0, vectorised ? sse2::Cdf97Inverse0 : nullptr};
      break;
    case 1:
      k.forward = {Cdf97Forward1, vectorised ? sse2::Cdf97Forward1 : nullptr};
      k.inverse = {Cdf97Inverse1, vectorised ? sse2::Cdf97Inverse1 : nullptr};
      break;
    case 2:
      k.forward = {LeGallForward32f, vectorised ? sse2::LeGallForward32f : nullptr};
      k.inverse = {LeGallInverse32f, vectorised ? sse2::LeGallInverse32f : nullptr};
      break;
    case 3:
      k.forward = {LeGallScaledForward32f, vectorised ? sse2::LeGallScaledForward32f : nullptr};
      k.inverse = {LeGallScaledInverse32f, vectorised ? sse2::LeGallScaledInverse32f : nullptr};
      break;
    case 4:
      k.forward = {HaarForward32f, vectorised ? sse2::HaarForward32f : nullptr};
      k.inverse = {HaarInverse32f, vectorised ? sse2::HaarInverse32f : nullptr};
      break;
    case 5:
      k.blockForward = vectorised ? sse2::MinForward : MinForward;
      k.blockInverse = vectorised ? sse2::MinInverse : MinInverse;
      break;
    case 6:
      k.blockForward = vectorised ? sse2::MaxForward : MaxForward;
      k.blockInverse = vectorised ? sse2::MaxInverse : MaxInverse;
      break;
    default:
      return false;
  }
  // False for types 5 and 6, which have no lifting; the line road then gets the block kernels
  // chosen above.
  const bool lifted = FloatLifting(type, false, k.liftForward) && FloatLifting(type, true, k.liftInverse);
  ByLines(k, road, lifted, FastFloatRuns());
  return true;
}

bool IntKernels(int32_t type, RoadChoice road, Kernels<int32_t>& k) {
  const bool vectorised = road.vectorised;
  switch (type) {
    case 2:
      k.forward = {LeGallForward32, vectorised ? sse2::LeGallForward32 : nullptr};
      k.inverse = {LeGallInverse32, vectorised ? sse2::LeGallInverse32 : nullptr};
      break;
    case 4:
      k.forward = {STransformForward32, vectorised ? sse2::STransformForward32 : nullptr};
      k.inverse = {STransformInverse32, vectorised ? sse2::STransformInverse32 : nullptr};
      break;
    default:
      return false;
  }
  // The results can be ignored because the switch has let through only types 2 and 4, the ones
  // with an integer lifting.
  IntLifting(type, false, k.liftForward);
  IntLifting(type, true, k.liftInverse);
  ByLines(k, road, true, FastIntRuns());
  return true;
}

}  // namespace

// False for an unknown type, a null image or missing scratch memory; an image with a side below 1
// counts as done. The empty braces on k matter, since the kernels a type does not set must be
// null.
bool TransformFloat(float* image, int32_t width, int32_t height, int32_t type, int32_t fromLevel,
                    int32_t toLevel, bool inverse, Road road) {
  Kernels<float> k{};
  if (!FloatKernels(type, Choose(image, width, height, road), k) || !image) return false;
  return Run(k, image, width, height, fromLevel, toLevel, inverse);
}

bool TransformInt(int32_t* image, int32_t width, int32_t height, int32_t type, int32_t fromLevel,
                  int32_t toLevel, bool inverse, Road road) {
  Kernels<int32_t> k{};
  if (!IntKernels(type, Choose(image, width, height, road), k) || !image) return false;
  return Run(k, image, width, height, fromLevel, toLevel, inverse);
}

}  // namespace qor::wavelet

using qor::wavelet::TransformFloat;
using qor::wavelet::TransformInt;

QORWaveletCompression::QORWaveletCompression() = default;
QORWaveletCompression::~QORWaveletCompression() = default;
QORWaveletCompression& QORWaveletCompression::operator=(const QORWaveletCompression&) = default;

// The 32-bit entry points return 1 for success and 0 for failure, and leave the road to its
// default.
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
// The 16-bit and 8-bit forms do no work: they leave the image alone and return 0, the failure
// value of the 32-bit forms.
unsigned char QORWaveletCompression::Transform_16(short*, int, int, int, int, int) { return 0; }
unsigned char QORWaveletCompression::ReverseTransform_16(short*, int, int, int, int, int) {
  return 0;
}
unsigned char QORWaveletCompression::Transform_8(char*, int, int, int, int, int) { return 0; }
unsigned char QORWaveletCompression::ReverseTransform_8(char*, int, int, int, int, int) {
  return 0;
}
