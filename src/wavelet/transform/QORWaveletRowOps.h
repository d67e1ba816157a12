// Lifting steps as operations on whole runs of samples: x[j] takes one
// step from its neighbours a[j] and b[j] for every j of a run. A run is a
// piece of a row either way the line lies: for a column pass, x, a and b are
// three image rows (the line's samples i, i - 1 and i + 1 of many columns at
// once); for a row pass, they are pieces of the row's low and high halves.
// The sample expressions are the kernel templates' (QORWaveletLiftFloat.h,
// QORWaveletLiftInt.h): the same operations on the same operands in the same
// order, so any road built from these runs gives the portable bits.
#ifndef QOR_wavelet_transform_QORWaveletRowOps_h
#define QOR_wavelet_transform_QORWaveletRowOps_h

#include <cstdint>

namespace qor::wavelet {

// What a step adds to (plus) or takes from x, or what x becomes.
enum class RunKind : uint8_t {
  SumTimes,     // (a + b) * c
  OneTimes,     // a * c
  One,          // a
  SumOffset,    // ((a + b) + 2) * 0.25, the float 5/3 update
  TwiceOffset,  // ((a + a) + 2) * 0.25, its mirrored end
  LeftFirst,    // x becomes a + x (float Haar inverse; a is x[i - 1])
  Scale,        // x becomes x * c
  ScaleOf,      // x becomes a * c (a scaled copy of a)
  Folded,       // x becomes x * c - (a + b) * c2 (the folded inverse end)
  HalfSum,      // Half(a + b), integer 5/3 predict
  QuarterSum,   // Quarter((a + b) + 2), integer 5/3 update
  QuarterTwice, // Quarter((a + a) + 2), its mirrored end
  HalfOne,      // Half(a), S-transform update
};

struct RunOp {
  RunKind kind = RunKind::Scale;
  bool plus = false;
  float c = 0.0f, c2 = 0.0f;
};

namespace runs {

// Calls each(f) with f(x, a, b) the sample expression of op over any value
// type U of the kernel templates (float, the float vectors) ...
template <class Each, class Term>
inline void Lift(bool plus, Each& each, Term t) {
  if (plus)
    each([t](auto x, auto a, auto b) { return x + t(a, b); });
  else
    each([t](auto x, auto a, auto b) { return x - t(a, b); });
}

template <class Each>
inline void ForFloat(const RunOp& op, Each&& each) {
  const float c = op.c, c2 = op.c2;
  auto lift = [&](auto t) { Lift(op.plus, each, t); };
  switch (op.kind) {
    case RunKind::SumTimes:
      lift([c](auto a, auto b) { return (a + b) * decltype(a)(c); });
      break;
    case RunKind::OneTimes:
      lift([c](auto a, auto) { return a * decltype(a)(c); });
      break;
    case RunKind::One:
      lift([](auto a, auto) { return a; });
      break;
    case RunKind::SumOffset:
      lift([](auto a, auto b) {
        using U = decltype(a);
        return ((a + b) + U(2.0f)) * U(0.25f);
      });
      break;
    case RunKind::TwiceOffset:
      lift([](auto a, auto) {
        using U = decltype(a);
        return ((a + a) + U(2.0f)) * U(0.25f);
      });
      break;
    case RunKind::LeftFirst:
      each([](auto x, auto a, auto) { return a + x; });
      break;
    case RunKind::Scale:
      each([c](auto x, auto, auto) { return x * decltype(x)(c); });
      break;
    case RunKind::ScaleOf:
      each([c](auto, auto a, auto) { return a * decltype(a)(c); });
      break;
    case RunKind::Folded:
      each([c, c2](auto x, auto a, auto b) {
        using U = decltype(x);
        return x * U(c) - (a + b) * U(c2);
      });
      break;
    default:
      break;
  }
}

// ... and over the wrapping integer types (WrapInt, the integer vectors).
template <class Each>
inline void ForInt(const RunOp& op, Each&& each) {
  auto lift = [&](auto t) { Lift(op.plus, each, t); };
  switch (op.kind) {
    case RunKind::One:
      lift([](auto a, auto) { return a; });
      break;
    case RunKind::HalfSum:
      lift([](auto a, auto b) { return Half(a + b); });
      break;
    case RunKind::QuarterSum:
      lift([](auto a, auto b) { return Quarter(a + b + decltype(a)(2)); });
      break;
    case RunKind::QuarterTwice:
      lift([](auto a, auto) { return Quarter(a + a + decltype(a)(2)); });
      break;
    case RunKind::HalfOne:
      lift([](auto a, auto) { return Half(a); });
      break;
    default:
      break;
  }
}

}  // namespace runs

// x[j] = op(x[j], a[j], b[j]) for j < n; x never overlaps a or b.
using FloatRun = void (*)(const RunOp& op, float* x, const float* a, const float* b, int32_t n);
using IntRun = void (*)(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n);

}  // namespace qor::wavelet

#endif
