// The line road of a level: the image is read once, row after row, and each
// row is written once to its place in the sub-bands. A row is split into its
// even and odd samples and lifted along its halves as it comes in; the
// column lifting then runs on whole rows of a window that slides down the
// level (every column step of row j is done when the rows it reads are),
// and each finished row goes out to its band row. Each sample gets the
// operations of the portable kernels, in their order (rows before columns
// forward, columns before rows inverse), so the bits are the portable road's.
#ifndef QOR_wavelet_transform_QORWaveletLineRoad_h
#define QOR_wavelet_transform_QORWaveletLineRoad_h

#include <cstddef>
#include <cstdint>
#include <memory>

#include "wavelet/transform/QORWaveletMinMax.h"
#include "wavelet/transform/QORWaveletRowOps.h"

namespace qor::wavelet {

// Which samples of a line a lifting step changes, and from which neighbours.
enum class Reach : uint8_t {
  OddBoth,    // odd i from x[i-1] and x[i+1]; an even line's last from x[n-2] (edge)
  EvenBoth,   // even i from both; x[0] from x[1] and an odd line's last from x[n-2] (edge)
  EvenRight,  // even i from x[i+1]; an odd line's last from x[n-2] (edge)
  OddLeft,    // odd i from x[i-1]
  All,        // every sample: general on the even ones, edge on the odd ones
};

struct LiftStep {
  Reach reach = Reach::All;
  RunOp general, edge;
};

// One direction of one lifting type along a line. The type 0 and 1
// inverses may fold their end (fold, of kind Folded, computed from the
// stored x[n-2], x[n-1] and x[n-3] before the first step, becomes x[n-2]
// after step foldAfter) on the images that have always had it.
struct Lifting {
  LiftStep steps[5];
  int32_t count = 0;
  RunOp fold;
  int32_t foldAfter = -1;
};

// False for a type without that lifting (float: 0 to 4, int: 2 and 4).
bool FloatLifting(int32_t type, bool inverse, Lifting& out);
bool IntLifting(int32_t type, bool inverse, Lifting& out);

template <class T>
struct LineRoad {
  using Run = void (*)(const RunOp&, T*, const T*, const T*, int32_t);
  const Lifting* lifting = nullptr;  // null: the block kernel
  BlockKernel block = nullptr;
  Run run = nullptr;
  bool folded = false;  // lines of 8 samples or more take the folded end
};

// The runs of the widest vectors the processor has (float: AVX-512, AVX or
// SSE2; int: AVX2 or SSE2), and those of a given number of lanes (null
// where the processor lacks them).
FloatRun FastFloatRuns();
IntRun FastIntRuns();
FloatRun FloatRunsOf(int32_t lanes);
IntRun IntRunsOf(int32_t lanes);

// Rows of the window, the end row of a folded inverse and a stored row it is
// made from, and the rows that wait for their place in the image (at most a quarter of the
// region), for levels within a width x height region. Without memory for it,
// Made() is false and nothing may use it.
template <class T>
class LineScratch {
 public:
  LineScratch(int32_t width, int32_t height);
  bool Made() const { return mem_ != nullptr; }
  T* Window(int32_t j) const { return mem_.get() + (j & 7) * stride_; }
  T* End() const { return mem_.get() + 8 * stride_; }
  T* Stored() const { return mem_.get() + 9 * stride_; }
  T* Waiting(int32_t k) const { return mem_.get() + 10 * stride_ + (k % waiting_) * width_; }
  ptrdiff_t Stride() const { return stride_; }

 private:
  ptrdiff_t width_, stride_;
  int32_t waiting_;
  std::unique_ptr<T[]> mem_;
};

// One level on its cw x ch region (row stride width); cw and ch at least 2.
template <class T>
void LevelByLines(const LineRoad<T>& road, T* image, ptrdiff_t width, int32_t cw, int32_t ch, bool inverse,
                  const LineScratch<T>& scratch);

}  // namespace qor::wavelet

#endif
