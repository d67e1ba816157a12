// The coded region of a w x h image: the positions inside the top-left block
// left by the outer level and outside the block left by the inner level,
// walked in row-major order. Every word and byte coder walks its values this
// way, so encoder and decoder meet on the same order.
#ifndef QOR_wavelet_coders_QORCodedRegion_h
#define QOR_wavelet_coders_QORCodedRegion_h

#include <algorithm>
#include <cstdint>

#include "wavelet/transform/QORWaveletLevels.h"

namespace qor::wavelet {

class CodedRegion {
 public:
  // Encoder view: w, h, outer and inner levels as a caller passes them.
  // Sizes of zero or below give an empty region. An inner block that is not
  // smaller than the outer one is clipped to it, so the walk never leaves the
  // region it counts.
  CodedRegion(int32_t w, int32_t h, int32_t outer, int32_t inner) : w_(w) {
    if (w <= 0 || h <= 0) return;
    ow_ = std::max(0, LevelSide(w, outer));
    oh_ = std::max(0, LevelSide(h, outer));
    if (inner >= 0) {
      iw_ = std::min(ow_, std::max(0, LevelSide(w, inner)));
      ih_ = std::min(oh_, std::max(0, LevelSide(h, inner)));
    }
    rw_ = ow_ - iw_;
    top_ = static_cast<int64_t>(ih_) * rw_;
    size_ = top_ + static_cast<int64_t>(oh_ - ih_) * ow_;
  }

  // The flat form of a decoder: `count` consecutive positions 0, 1, 2, ...
  static CodedRegion Flat(int64_t count) {
    CodedRegion r;
    r.flat_ = true;
    r.size_ = std::max<int64_t>(0, count);
    return r;
  }

  int64_t Size() const { return size_; }
  // OW * OH, the budget of the run-length coder.
  int64_t OuterSize() const { return flat_ ? size_ : static_cast<int64_t>(ow_) * oh_; }
  bool IsFlat() const { return flat_; }
  bool HasInner() const { return iw_ > 0 && ih_ > 0; }

  // Image position of the i-th region value (0 <= i < Size()).
  int64_t Position(int64_t i) const {
    if (flat_) return i;
    int64_t y, x;
    if (i < top_) {
      y = i / rw_;
      x = iw_ + i % rw_;
    } else {
      const int64_t j = i - top_;
      y = ih_ + j / ow_;
      x = j % ow_;
    }
    return y * w_ + x;
  }

  // Calls f(position) for every region position in walk order.
  template <class F>
  void ForEach(F&& f) const {
    if (flat_) {
      for (int64_t i = 0; i < size_; ++i) f(i);
      return;
    }
    for (int32_t y = 0; y < oh_; ++y) {
      const int64_t row = static_cast<int64_t>(y) * w_;
      for (int32_t x = (y < ih_ ? iw_ : 0); x < ow_; ++x) f(row + x);
    }
  }

  // Walks the positions one at a time, for decoders driven by their stream.
  // Past the last region position it stays put; callers count their values.
  class Cursor {
   public:
    explicit Cursor(const CodedRegion& r) : r_(r) {
      if (!r_.flat_) {
        x_ = StartColumn();
        Settle();
      }
    }
    int64_t Position() const { return pos_; }
    void Next() {
      if (r_.flat_) {
        ++pos_;
        return;
      }
      ++x_;
      Settle();
    }

   private:
    int32_t StartColumn() const { return y_ < r_.ih_ ? r_.iw_ : 0; }
    void Settle() {
      while (y_ < r_.oh_ && x_ >= r_.ow_) {
        ++y_;
        x_ = StartColumn();
      }
      pos_ = static_cast<int64_t>(y_) * r_.w_ + x_;
    }
    const CodedRegion& r_;
    int32_t y_ = 0;
    int32_t x_ = 0;
    int64_t pos_ = 0;
  };

 private:
  CodedRegion() = default;
  int32_t w_ = 0;
  int32_t ow_ = 0, oh_ = 0, iw_ = 0, ih_ = 0, rw_ = 0;
  int64_t top_ = 0;
  int64_t size_ = 0;
  bool flat_ = false;
};

}  // namespace qor::wavelet

#endif
