#include "wavelet/transform/QORWaveletLineRoad.h"

#include <xmmintrin.h>

#include <cstring>
#include <new>
#include <type_traits>

#include "wavelet/transform/QORWaveletLiftFloat.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"

namespace qor::wavelet {

namespace {

constexpr RunOp Op(RunKind kind, bool plus, float c = 0.0f, float c2 = 0.0f) { return {kind, plus, c, c2}; }
constexpr RunOp Scale(float c) { return {RunKind::Scale, false, c, 0.0f}; }

// The scaled neighbour steps of the 9/7 lifting (OddStep, EvenStep).
LiftStep Neighbours(Reach reach, bool plus, float c, float c2) {
  return {reach, Op(RunKind::SumTimes, plus, c), Op(RunKind::OneTimes, plus, c2)};
}

}  // namespace

bool FloatLifting(int32_t type, bool inverse, Lifting& out) {
  out = Lifting{};
  auto add = [&](LiftStep s) { out.steps[out.count++] = s; };
  const float s = lift::Sqrt2(), k = 1.0f / s;
  switch (type) {
    case 0:
    case 1: {
      const float low = type ? Cdf97::low1 : Cdf97::low0, high = type ? Cdf97::high1 : Cdf97::high0;
      if (!inverse) {
        add(Neighbours(Reach::OddBoth, false, Cdf97::alpha, Cdf97::alpha2));
        add(Neighbours(Reach::EvenBoth, false, Cdf97::beta, Cdf97::beta2));
        add(Neighbours(Reach::OddBoth, true, Cdf97::gamma, Cdf97::gamma2));
        add(Neighbours(Reach::EvenBoth, true, Cdf97::delta, Cdf97::delta2));
        add({Reach::All, Scale(low), Scale(high)});
      } else {
        add({Reach::All, Scale(high), Scale(low)});
        add(Neighbours(Reach::EvenBoth, false, Cdf97::delta, Cdf97::delta2));
        add(Neighbours(Reach::OddBoth, false, Cdf97::gamma, Cdf97::gamma2));
        add(Neighbours(Reach::EvenBoth, true, Cdf97::beta, Cdf97::beta2));
        add(Neighbours(Reach::OddBoth, true, Cdf97::alpha, Cdf97::alpha2));
        out.fold = Op(RunKind::Folded, false, high, type ? Cdf97::deltaLow1 : Cdf97::deltaLow0);
        out.foldAfter = 1;
      }
      return true;
    }
    case 2:
      if (!inverse) {
        add({Reach::OddBoth, Op(RunKind::SumTimes, false, 0.5f), Op(RunKind::One, false)});
        add({Reach::EvenBoth, Op(RunKind::SumOffset, true), Op(RunKind::TwiceOffset, true)});
      } else {
        add({Reach::EvenBoth, Op(RunKind::SumOffset, false), Op(RunKind::TwiceOffset, false)});
        add({Reach::OddBoth, Op(RunKind::SumTimes, true, 0.5f), Op(RunKind::One, true)});
      }
      return true;
    case 3:
      if (!inverse) {
        add({Reach::OddBoth, Op(RunKind::SumTimes, false, 0.5f), Op(RunKind::One, false)});
        add(Neighbours(Reach::EvenBoth, true, 0.25f, 0.5f));
        add({Reach::All, Scale(s), Scale(k)});
      } else {
        add({Reach::All, Scale(k), Scale(s)});
        add(Neighbours(Reach::EvenBoth, false, 0.25f, 0.5f));
        add({Reach::OddBoth, Op(RunKind::SumTimes, true, 0.5f), Op(RunKind::One, true)});
      }
      return true;
    case 4:
      if (!inverse) {
        add({Reach::OddLeft, Op(RunKind::One, false), {}});
        add({Reach::EvenRight, Op(RunKind::OneTimes, true, 0.5f), Op(RunKind::OneTimes, true, 0.5f)});
        add({Reach::All, Scale(s), Scale(k)});
      } else {
        add({Reach::All, Scale(k), Scale(s)});
        add({Reach::EvenRight, Op(RunKind::OneTimes, false, 0.5f), Op(RunKind::OneTimes, false, 0.5f)});
        add({Reach::OddLeft, Op(RunKind::LeftFirst, false), {}});
      }
      return true;
    default:
      return false;
  }
}

bool IntLifting(int32_t type, bool inverse, Lifting& out) {
  out = Lifting{};
  auto add = [&](LiftStep s) { out.steps[out.count++] = s; };
  switch (type) {
    case 2:
      if (!inverse) {
        add({Reach::OddBoth, Op(RunKind::HalfSum, false), Op(RunKind::One, false)});
        add({Reach::EvenBoth, Op(RunKind::QuarterSum, true), Op(RunKind::QuarterTwice, true)});
      } else {
        add({Reach::EvenBoth, Op(RunKind::QuarterSum, false), Op(RunKind::QuarterTwice, false)});
        add({Reach::OddBoth, Op(RunKind::HalfSum, true), Op(RunKind::One, true)});
      }
      return true;
    case 4:
      if (!inverse) {
        add({Reach::OddLeft, Op(RunKind::One, false), {}});
        add({Reach::EvenRight, Op(RunKind::HalfOne, true), Op(RunKind::HalfOne, true)});
      } else {
        add({Reach::EvenRight, Op(RunKind::HalfOne, false), Op(RunKind::HalfOne, false)});
        add({Reach::OddLeft, Op(RunKind::One, true), {}});
      }
      return true;
    default:
      return false;
  }
}

namespace {

void AvxFloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  const int32_t done = n >= 8 ? avx::FloatRuns(op, x, a, b, n) : 0;
  if (done < n) sse2::FloatRuns(op, x + done, a + done, b + done, n - done);
}

void Avx512FloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  const int32_t done = n >= 16 ? avx::FloatRuns16(op, x, a, b, n) : 0;
  if (done < n) AvxFloatRuns(op, x + done, a + done, b + done, n - done);
}

void AvxIntRuns(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n) {
  const int32_t done = n >= 8 ? avx::IntRuns(op, x, a, b, n) : 0;
  if (done < n) sse2::IntRuns(op, x + done, a + done, b + done, n - done);
}

}  // namespace

FloatRun FloatRunsOf(int32_t lanes) {
  switch (lanes) {
    case 4: return sse2::FloatRuns;
    case 8: return avx::Usable() ? AvxFloatRuns : nullptr;
    case 16: return avx::Usable512() ? Avx512FloatRuns : nullptr;
    default: return nullptr;
  }
}

IntRun IntRunsOf(int32_t lanes) {
  switch (lanes) {
    case 4: return sse2::IntRuns;
    case 8: return avx::Usable2() ? AvxIntRuns : nullptr;
    default: return nullptr;
  }
}

FloatRun FastFloatRuns() {
  for (int32_t lanes : {16, 8})
    if (FloatRun r = FloatRunsOf(lanes)) return r;
  return sse2::FloatRuns;
}

IntRun FastIntRuns() { return avx::Usable2() ? AvxIntRuns : sse2::IntRuns; }

// Window rows are padded by a cache line so that neighbouring rows of a
// power-of-two image do not share cache sets.
template <class T>
LineScratch<T>::LineScratch(int32_t width, int32_t height)
    : width_(width),
      stride_((width + 15) / 16 * 16 + 16),
      waiting_((height + 1) / 4 + 2),
      mem_(new (std::nothrow) T[size_t(10) * size_t(stride_) + size_t(waiting_) * size_t(width)]) {}

namespace {

template <class T>
class Level {
 public:
  Level(const LineRoad<T>& road, T* image, ptrdiff_t width, int32_t cw, int32_t ch, const LineScratch<T>& s)
      : road_(road), lifting_(road.lifting), image_(image), width_(width), cw_(cw), ch_(ch), h0_((ch + 1) / 2),
        s_(s) {}

  void Forward();
  void Inverse();

 private:
  T* Row(int32_t i) const { return image_ + i * width_; }
  T* Win(int32_t j) const { return s_.Window(j); }
  void Run(const RunOp& op, T* x, const T* a, const T* b, int32_t n) const { road_.run(op, x, a, b, n); }
  void Copy(T* to, const T* from) const { std::memcpy(to, from, size_t(cw_) * sizeof(T)); }
  // The row read in the next slot is asked for while this slot computes.
  void Prefetch(const T* row) const {
    const char* p = reinterpret_cast<const char*>(row);
    for (size_t at = 0; at < size_t(cw_) * sizeof(T); at += 64) _mm_prefetch(p + at, _MM_HINT_T0);
  }
  void Split(const T* from, T* to) const { sse2::SplitRow(from, cw_, to); }
  void Join(const T* from, T* to) const { sse2::JoinRow(from, cw_, to); }
  bool Folds(int32_t n) const { return road_.folded && lifting_->foldAfter >= 0 && n >= 8 && (n & 1) == 0; }
  int32_t Delays(int32_t* d) const;
  bool ScaleAt(int32_t s) const { return lifting_->steps[s].reach == Reach::All; }
  // The scaling step of a row as a scaled copy from one row to another.
  RunOp ScaleOf(int32_t s, int32_t j) const {
    const LiftStep& st = lifting_->steps[s];
    return {RunKind::ScaleOf, false, ((j & 1) ? st.edge : st.general).c, 0.0f};
  }
  void Across(T* x) const;
  void Down(const LiftStep& st, int32_t j) const;
  void Blocks(int32_t t) const;

  const LineRoad<T>& road_;
  const Lifting* lifting_;
  T* image_;
  ptrdiff_t width_;
  int32_t cw_, ch_, h0_;
  const LineScratch<T>& s_;
};

// Slot t of the walk reads row t, then runs step s on row t - d[s]: a step
// that reads neighbours runs one slot after the step before it, so that the
// rows it reads have just had that step and not yet the next one. A row
// leaves the window one slot after its last step (its neighbours' last step
// reads it). Returns that delay.
template <class T>
int32_t Level<T>::Delays(int32_t* d) const {
  const Lifting& l = *lifting_;
  for (int32_t s = 0; s < l.count; ++s) d[s] = s ? d[s - 1] + 1 : (ScaleAt(0) ? 0 : 1);
  return d[l.count - 1] + 1;
}

// The lifting of one row of cw samples held as its halves (even samples
// first): the steps of the line kernel, each on whole runs of one half.
template <class T>
void Level<T>::Across(T* x) const {
  const Lifting& l = *lifting_;
  const int32_t n = cw_, m = n / 2;
  T* lo = x;
  T* hi = x + (n - m);
  const bool fold = Folds(n);
  T end = T();
  if (fold) {
    end = lo[m - 1];
    Run(l.fold, &end, hi + m - 1, hi + m - 2, 1);
  }
  for (int32_t s = 0; s < l.count; ++s) {
    const LiftStep& st = l.steps[s];
    switch (st.reach) {
      case Reach::OddBoth:
        Run(st.general, hi, lo, lo + 1, (n - 1) / 2);
        if (!(n & 1)) Run(st.edge, hi + m - 1, lo + m - 1, lo + m - 1, 1);
        break;
      case Reach::EvenBoth:
        Run(st.general, lo + 1, hi, hi + 1, (n - 2) / 2);
        Run(st.edge, lo, hi, hi, 1);
        if (n & 1) Run(st.edge, lo + m, hi + m - 1, hi + m - 1, 1);
        break;
      case Reach::EvenRight:
        Run(st.general, lo, hi, hi, m);
        if (n & 1) Run(st.edge, lo + m, hi + m - 1, hi + m - 1, 1);
        break;
      case Reach::OddLeft:
        Run(st.general, hi, lo, lo, m);
        break;
      case Reach::All:
        Run(st.general, lo, lo, lo, n - m);
        Run(st.edge, hi, hi, hi, m);
        break;
    }
    if (fold && s == l.foldAfter) lo[m - 1] = end;
  }
}

// Step st of the column lifting on window row j, all cw columns at once.
template <class T>
void Level<T>::Down(const LiftStep& st, int32_t j) const {
  T* x = Win(j);
  const bool odd = j & 1, inside = j + 1 < ch_;
  const RunOp* op = inside ? &st.general : &st.edge;
  const T* a = j ? Win(j - 1) : nullptr;
  const T* b = inside ? Win(j + 1) : a;
  switch (st.reach) {
    case Reach::OddBoth:
      if (!odd) return;
      break;
    case Reach::EvenBoth:
      if (odd) return;
      if (j == 0) op = &st.edge, a = b;  // x[1] mirrored
      break;
    case Reach::EvenRight:
      if (odd) return;
      if (inside) a = b;
      break;
    case Reach::OddLeft:
      if (!odd) return;
      op = &st.general, b = a;
      break;
    case Reach::All:
      op = odd ? &st.edge : &st.general, a = b = x;
      break;
  }
  Run(*op, x, a, b, cw_);
}

// The block kernel on the row pair that slot t completes, or on an odd
// last row alone (its pairs).
template <class T>
void Level<T>::Blocks(int32_t t) const {
  if constexpr (std::is_same_v<T, float>) {
    if (t & 1)
      road_.block(Win(t - 1), cw_, 2, s_.Stride());
    else if (t == ch_ - 1)
      road_.block(Win(t), cw_, 1, s_.Stride());
  }
}

// Low rows go straight to row j/2, which has been read. High row k goes to
// row h0 + k, which is read later than k is finished for all but the last
// rows: until then it waits in the scratch, in order.
template <class T>
void Level<T>::Forward() {
  int32_t d[5] = {};
  int32_t e = lifting_ ? Delays(d) : 1, steps = lifting_ ? lifting_->count : 0;
  // A last scaling step reads no neighbours: it writes the row out.
  const bool scaleOut = lifting_ && ScaleAt(steps - 1);
  if (scaleOut) --e, --steps;
  int32_t placed = 0, done = 0;  // high rows in the image, high rows finished
  for (int32_t t = 0; t < ch_ + e; ++t) {
    if (t < ch_) {
      T* w = Win(t);
      if (t + 1 < ch_) Prefetch(Row(t + 1));
      if (lifting_) {
        Split(Row(t), w);
        Across(w);
      } else {
        Copy(w, Row(t));
      }
      for (; placed < done && h0_ + placed <= t; ++placed) Copy(Row(h0_ + placed), s_.Waiting(placed));
    }
    for (int32_t s = 0; s < steps; ++s) {
      const int32_t j = t - d[s];
      if (j >= 0 && j < ch_) Down(lifting_->steps[s], j);
    }
    if (!lifting_ && t < ch_) Blocks(t);
    const int32_t j = t - e;
    if (j < 0 || j >= ch_) continue;
    auto put = [&](T* to) {
      if (scaleOut)
        Run(ScaleOf(steps, j), to, Win(j), Win(j), cw_);
      else if (lifting_)
        Copy(to, Win(j));
      else
        Split(Win(j), to);
    };
    if (!(j & 1)) {
      put(Row(j / 2));
    } else {
      const int32_t k = j / 2;
      if (placed == k && h0_ + k <= t) {
        put(Row(h0_ + k));
        ++placed;
      } else {
        put(s_.Waiting(k));
      }
      done = k + 1;
    }
  }
}

// Row j of the result overwrites low row j, which is read at slot 2j: when
// that is still to come, the low row waits in the scratch first.
// A first scaling step is done as the row comes in; a folded end is made
// from the rows as they came in.
template <class T>
void Level<T>::Inverse() {
  int32_t d[5] = {};
  const bool fold = lifting_ && Folds(ch_);
  const int32_t e = lifting_ ? Delays(d) : 1;
  const bool scaleIn = lifting_ && ScaleAt(0);
  int32_t out = 0;  // rows of the result written
  for (int32_t t = 0; t < ch_ + e; ++t) {
    if (t + 1 < ch_) Prefetch((t & 1) ? Row((t + 1) / 2) : Row(h0_ + t / 2));
    if (t < ch_) {
      const T* from;
      if (t & 1)
        from = Row(h0_ + t / 2);
      else
        from = t / 2 < out ? s_.Waiting(t / 2) : Row(t / 2);
      if (fold && t == ch_ - 3) Copy(s_.Stored(), from);
      if (fold && t == ch_ - 2) Copy(s_.End(), from);
      if (fold && t == ch_ - 1) Run(lifting_->fold, s_.End(), from, s_.Stored(), cw_);
      if (scaleIn)
        Run(ScaleOf(0, t), Win(t), from, from, cw_);
      else if (lifting_)
        Copy(Win(t), from);
      else
        Join(from, Win(t));
    }
    if (lifting_) {
      for (int32_t s = scaleIn ? 1 : 0; s < lifting_->count; ++s) {
        const int32_t j = t - d[s];
        if (j < 0 || j >= ch_) continue;
        Down(lifting_->steps[s], j);
        if (fold && s == lifting_->foldAfter && j == ch_ - 2) Copy(Win(j), s_.End());
      }
    } else if (t < ch_) {
      Blocks(t);
    }
    const int32_t j = t - e;
    if (j < 0 || j >= ch_) continue;
    if (j < h0_ && 2 * j > t) Copy(s_.Waiting(j), Row(j));
    if (lifting_) {
      Across(Win(j));
      Join(Win(j), Row(j));
    } else {
      Copy(Row(j), Win(j));
    }
    out = j + 1;
  }
}

}  // namespace

template <class T>
void LevelByLines(const LineRoad<T>& road, T* image, ptrdiff_t width, int32_t cw, int32_t ch, bool inverse,
                  const LineScratch<T>& scratch) {
  Level<T> level(road, image, width, cw, ch, scratch);
  if (inverse)
    level.Inverse();
  else
    level.Forward();
}

template class LineScratch<float>;
template class LineScratch<int32_t>;
template void LevelByLines<float>(const LineRoad<float>&, float*, ptrdiff_t, int32_t, int32_t, bool,
                                  const LineScratch<float>&);
template void LevelByLines<int32_t>(const LineRoad<int32_t>&, int32_t*, ptrdiff_t, int32_t, int32_t, bool,
                                    const LineScratch<int32_t>&);

}  // namespace qor::wavelet
